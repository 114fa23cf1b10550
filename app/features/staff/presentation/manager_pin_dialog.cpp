/*
 * Asks for a PIN and looks it up in the staff repository as a coroutine. Approve or Return starts
 * one check; a match accepts the dialog, which is what its awaiting caller sees, and no match
 * empties the field and lets the person try again. The button's enabled state is what keeps checks
 * from overlapping.
 */
#include "features/staff/presentation/manager_pin_dialog.h"

#include "core/widgets/theme_roles.h"
#include "features/staff/data/staff_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

ManagerPinDialog::ManagerPinDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("managerPinDialog"));
  setWindowTitle(QStringLiteral("Manager PIN"));
  // Closing deletes the dialog, also by accept or reject, so a check still waiting must not rely
  // on it being there.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Manager approval"), this);
  setTextStyle(title, TextStyle::titleMedium);
  column->addWidget(title);
  auto* note = new QLabel(QStringLiteral("Ask a manager to enter their PIN to go on."), this);
  note->setWordWrap(true);
  column->addWidget(note);
  pin_ = new QLineEdit(this);
  pin_->setEchoMode(QLineEdit::Password);
  pin_->setMaxLength(8);
  pin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), pin_));
  pin_->setPlaceholderText(QStringLiteral("PIN"));
  column->addWidget(pin_);
  error_ = new QLabel(this);
  error_->setStyleSheet(QStringLiteral("color: #C62828;"));
  error_->setVisible(false);
  column->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  approve_ = new QPushButton(QStringLiteral("Approve"), this);
  setButtonKind(approve_, ButtonKind::filled);
  approve_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(approve_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(approve_, &QPushButton::clicked, this, [this] {
    // click does nothing on a disabled button, so Return, which goes through it too, cannot start
    // a second check.
    approve_->setEnabled(false);
    spawn(check(QPointer(this), &container_, pin_->text()));
  });
  connect(pin_, &QLineEdit::returnPressed, approve_, &QPushButton::click);
}

QString ManagerPinDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

// Static, with its arguments by pointer or value, so that nothing it needs for the lookup belongs
// to a dialog that may be closed meanwhile; self turns null when it is deleted.
Task<void> ManagerPinDialog::check(QPointer<ManagerPinDialog> self, ProviderContainer* container, QString pin) {
  const std::optional<StaffUser> manager = co_await container->read(staffRepositoryProvider)->managerWithPin(pin);
  if (!self) co_return;
  if (manager) {
    self->accept();
    co_return;
  }
  self->pin_->clear();
  self->error_->setText(kWrongManagerPinMessage);
  self->error_->setVisible(true);
  self->approve_->setEnabled(true);
  self->pin_->setFocus();
}

}  // namespace morvado
