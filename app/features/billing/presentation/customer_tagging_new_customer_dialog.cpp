/*
 * Takes a name and phone number and stores them as a new customer. The Save button checks the
 * name, then starts save() as a coroutine; success accepts the dialog, and failure leaves it open
 * with the message and the typed text. addCustomerFromSheet() wraps this for the customer sheet
 * and reports only whether a customer was saved, so the sheet has to fetch the new entry itself.
 */
#include "features/billing/presentation/customer_tagging_new_customer_dialog.h"

#include "core/logging/app_log.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/customers/data/customer_repository.h"
#include "core/widgets/modal_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {


}  // namespace

NewCustomerDialog::NewCustomerDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("newCustomerDialog"));
  setWindowTitle(QStringLiteral("New customer"));
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("New customer"), this);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(this);
  name_->setMaxLength(100);
  phone_ = new QLineEdit(this);
  phone_->setMaxLength(20);
  form->addRow(QStringLiteral("Name"), name_);
  form->addRow(QStringLiteral("Phone"), phone_);
  column->addLayout(form);
  error_ = new QLabel(this);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(kRegisterRed.name()));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  // Keeps Enter in a field from pressing Cancel.
  cancel->setAutoDefault(false);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  setButtonKind(save_, ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    // Spaces alone count as no name. The phone number is trimmed too but may be empty.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
      error_->setText(QStringLiteral("Enter the customer's name"));
      error_->show();
      return;
    }
    // Disabled before the coroutine starts, so a second click cannot store the customer twice.
    // Only a failure enables it again.
    save_->setEnabled(false);
    spawn(save(this, &container_, name, phone_->text().trimmed()));
  });
  name_->setFocus();
}

// Empty also while the dialog itself is not on screen, since isVisible() takes the parents into
// account.
QString NewCustomerDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

// Static with a QPointer because the dialog can be closed while the write runs. The write is not
// cancelled by that, so the customer may still be stored. Name and phone are taken by value, to
// live in the coroutine's frame across the wait.
Task<void> NewCustomerDialog::save(QPointer<NewCustomerDialog> self, ProviderContainer* container, QString name,
                                   QString phone) {
  std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  try {
    co_await customers->create({.name = name, .phone = phone});
  } catch (const std::exception& error) {
    // Logged before self is checked, so a failure leaves a trace even when the dialog has gone.
    AppLog::w(QStringLiteral("Saving a customer failed"), error);
    if (!self) co_return;
    self->error_->setText(QStringLiteral("Could not save the customer: ") + QString::fromUtf8(error.what()));
    self->error_->show();
    self->save_->setEnabled(true);
    co_return;
  }
  if (self) self->accept();
}

Task<bool> addCustomerFromSheet(QPointer<QWidget> sheet, ProviderContainer* container) {
  if (!sheet) co_return false;
  // The sheet is the parent and deletes the dialog if it goes first, so the pointer is checked
  // again after the wait. deleteLater() lets a signal of the dialog that is still being handled
  // finish.
  QPointer<NewCustomerDialog> dialog = new NewCustomerDialog(*container, sheet);
  const int code = co_await awaitDialog(dialog.data());
  if (dialog) dialog->deleteLater();
  co_return code == QDialog::Accepted;
}

}  // namespace morvado
