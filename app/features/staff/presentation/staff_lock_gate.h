// Lays the staff PIN pad over the whole app while staff login is on and nobody
// is signed in. It fails closed: until the login switch has been read nothing
// below is usable, and while the staff list loads or cannot be read the pad
// stays. Only a loaded list without any active member who can log in leaves
// the app open. Under the pad the app keeps running but is disabled, so its
// keyboard shortcuts and the scanner do not act.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class StaffPinPad;

class StaffLockGate : public QWidget {
  Q_OBJECT

 public:
  StaffLockGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

  // Covered: by the pad, or blank while the login switch is unread.
  bool covered() const { return cover_ != nullptr; }
  StaffPinPad* pad() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Lock { open, blank, pad };
  Lock wanted() const;
  void refresh();
  static Task<void> awaitSettings(QPointer<StaffLockGate> self, ProviderContainer* container);

  ProviderContainer& container_;
  QWidget* child_;
  QWidget* cover_ = nullptr;
  QPointer<QWidget> focusBeforeLock_;
  Lock shown_ = Lock::open;
  bool settingsRead_ = false;
};

}  // namespace morvado
