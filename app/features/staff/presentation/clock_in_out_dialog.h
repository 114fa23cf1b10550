// "Clock in / out": a member types their own staff PIN and is clocked in, or
// out when already clocked in, without signing in. A wrong PIN empties the
// field; every check goes through the PIN throttle, and the PIN is never shown.
//
//   co_await showClockInOutDialog(this, &container);   // "Asha clocked in at 09:05 AM" in the snack bar
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class ClockInOutDialog : public QDialog {
  Q_OBJECT

 public:
  ClockInOutDialog(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* pinField() const { return pin_; }
  QPushButton* submitButton() const { return submit_; }
  // The red line under the field, empty when none is shown.
  QString errorText() const;
  // What the clock did, once the dialog closed with it.
  const std::optional<QString>& result() const { return result_; }

 private:
  void submit();
  void showError(const QString& error);
  static Task<void> clock(QPointer<ClockInOutDialog> self, ProviderContainer* container, QString pin);

  ProviderContainer& container_;
  QLineEdit* pin_;
  QLabel* error_;
  QPushButton* submit_;
  bool running_ = false;
  std::optional<QString> result_;
};

// Ends once the dialog has closed and what it did, if anything, is in the snack bar.
Task<void> showClockInOutDialog(QPointer<QWidget> host, ProviderContainer* container);

}  // namespace morvado
