/*
 * Takes an amount and a payment method and hands them, with the member and month, to the salary
 * recorder. save checks the amount and starts pay, which waits for the recorder and then accepts
 * the dialog or shows the error. saving_ is set before pay starts and cleared only after a
 * failure, so repeated presses do not start a second payment. The free function at the end opens
 * the dialog, waits for it, deletes it and turns its result into a bool.
 */
#include "features/staff/presentation/salary_payment_dialog.h"

#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/salary_payment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kSalaryDialogWidth = 320;

}  // namespace

QStringList salaryPaymentMethods(ProviderContainer& container) {
  // The list may be null or empty; both fall back to the built-in names, so the result has at
  // least one entry.
  const QStringList* shopMethods = container.read(paymentMethodsProvider).value();
  if (shopMethods && !shopMethods->isEmpty()) return *shopMethods;
  return {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};
}

SalaryPaymentDialog::SalaryPaymentDialog(ProviderContainer& container, StaffMonthSummary summary, QWidget* parent)
    : QDialog(parent), container_(container), summary_(std::move(summary)) {
  setObjectName(QStringLiteral("salaryPaymentDialog"));
  setWindowTitle(QStringLiteral("Pay ") + summary_.staff.name);
  // Taken once, when the dialog opens, so a retry after a failure carries the same time as the
  // first attempt.
  const QDateTime now = container_.read(clockProvider)->now();
  askedAt_ = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());  // stored times keep whole seconds
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* content = new QWidget(this);
  content->setFixedWidth(kSalaryDialogWidth);
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(6);
  auto* amountCaption = new QLabel(QStringLiteral("Amount"), content);
  setInputLabel(amountCaption);
  fields->addWidget(amountCaption);
  // A pay of zero or less leaves the field empty instead of proposing an amount that save would
  // refuse.
  amount_ = new QLineEdit(summary_.pay > Money() ? QString::fromStdString(summary_.pay.decimalText()) : QString(),
                          content);
  amount_->setObjectName(QStringLiteral("salaryAmountField"));
  amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount_));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amountCaption->setBuddy(amount_);
  fields->addWidget(amount_);
  auto* methodCaption = new QLabel(QStringLiteral("Paid by"), content);
  setInputLabel(methodCaption);
  fields->addWidget(methodCaption);
  method_ = new QComboBox(content);
  const QStringList methods = salaryPaymentMethods(container_);
  method_->addItems(methods);
  // Index 0 is there to fall back on, since salaryPaymentMethods never returns an empty list.
  method_->setCurrentIndex(methods.contains(QStringLiteral("Cash")) ? methods.indexOf(QStringLiteral("Cash")) : 0);
  fields->addWidget(method_);
  error_ = dialogErrorLabel(content);
  fields->addWidget(error_);
  column->addWidget(content);
  column->addStretch(1);
  save_ = addCancelConfirmRow(this, column, QStringLiteral("Save expense"));
  connect(save_, &QPushButton::clicked, this, &SalaryPaymentDialog::save);
  connect(amount_, &QLineEdit::returnPressed, this, &SalaryPaymentDialog::save);
  amount_->setFocus();
}

QString SalaryPaymentDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void SalaryPaymentDialog::save() {
  // Return calls this directly, so disabling the button alone would not stop a second payment.
  if (saving_) return;
  const std::optional<Money> amount = Money::parse(amount_->text().trimmed().toStdString());
  // The field's validator lets "0" through, so an amount that is not above zero is refused here.
  if (!amount || *amount <= Money()) {
    error_->setText(QStringLiteral("Enter an amount"));
    error_->show();
    return;
  }
  saving_ = true;
  save_->setEnabled(false);
  spawn(pay(QPointer(this), &container_, *amount));
}

Task<void> SalaryPaymentDialog::pay(QPointer<SalaryPaymentDialog> self, ProviderContainer* container, Money amount) {
  // Read from the dialog before the first wait, while it is still there; afterwards self may be
  // null.
  const SalaryPayment payment{.memberName = self->summary_.staff.name,
                              .month = self->summary_.month,
                              .amount = amount,
                              .paymentMode = self->method_->currentText(),
                              .recordedBy = currentStaffName(*container),
                              .askedAt = self->askedAt_};
  try {
    co_await container->read(salaryPaymentRecorderProvider)(payment);
  } catch (...) {
    if (!self) co_return;
    self->saving_ = false;
    self->save_->setEnabled(true);
    // The qualifier is needed because the member errorText hides the free function of that name.
    self->error_->setText(QStringLiteral("Could not save: ") + morvado::errorText(std::current_exception()));
    self->error_->show();
    co_return;
  }
  if (self) self->accept();
}

Task<bool> showSalaryPaymentDialog(QPointer<QWidget> host, ProviderContainer* container, StaffMonthSummary summary) {
  if (!host) co_return false;
  // This dialog is not set to delete itself on closing, so it is deleted here; the pointer is null
  // if the host took it along while it was open.
  QPointer<QDialog> dialog = new SalaryPaymentDialog(*container, std::move(summary), host);
  const int code = co_await awaitDialog(dialog);
  if (dialog) dialog->deleteLater();
  co_return code == QDialog::Accepted;
}

namespace {

// Asha's salary for March, as the month's estimate proposes it.
const ShotRegistration kSalaryPaymentShot{"salary-payment", [](ProviderContainer& c) -> QWidget* {
  // The 2'758'065 paise are 27,580.65 rupees, the amount the field opens with.
  StaffMonthSummary summary{.staff = StaffUser{.id = 1, .name = QStringLiteral("Asha Verma"), .isActive = true},
                            .month = QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                            .presentDays = 26,
                            .halfDays = 1,
                            .absentDays = 2,
                            .pay = Money::fromPaise(2'758'065)};
  return new SalaryPaymentDialog(c, std::move(summary));
}};

}  // namespace

}  // namespace morvado
