// Asks for a manager's PIN when the member signed in may not do a step. It
// closes accepted only once the PIN is an active manager's; a wrong PIN is
// cleared and said so. The PIN is never logged, shown or kept.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

inline const QString kWrongManagerPinMessage = QStringLiteral("That PIN is not a manager's. Try again.");

class ManagerPinDialog : public QDialog {
  Q_OBJECT

 public:
  ManagerPinDialog(ProviderContainer& container, QWidget* parent);

  QLineEdit* pinField() const { return pin_; }
  QPushButton* approveButton() const { return approve_; }
  QString errorText() const;

 private:
  static Task<void> check(QPointer<ManagerPinDialog> self, ProviderContainer* container, QString pin);

  ProviderContainer& container_;
  QLineEdit* pin_;
  QLabel* error_;
  QPushButton* approve_;
};

}  // namespace morvado
