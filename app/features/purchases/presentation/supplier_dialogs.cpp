/*
 * Implements the supplier form and the supplier payment form, together with the text helpers for
 * dates and amounts. Each show function creates a dialog, waits for it to close, takes what it
 * needs and schedules its deletion. Inside a dialog, save checks the fields, disables the button,
 * writes through the repository and accepts only on success, so a failed write leaves the form
 * open with its contents. The coroutines hold the dialog through a QPointer and test it after each
 * wait, because closing the parent can destroy it meanwhile.
 */
#include "features/purchases/presentation/supplier_dialogs.h"

#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "features/purchases/data/supplier_repository.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/staff/data/current_staff.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace morvado {

namespace {

constexpr int kSupplierFormWidth = 400;
constexpr int kSupplierPaymentWidth = 340;

// Limits typing to digits and dots but does not check their arrangement: "1.2.3" can be typed.
// Whether the text is an amount is settled by typedAmount on saving. The field owns the validator.
QRegularExpressionValidator* decimalOnly(QLineEdit* field) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field);
}

// The result always holds a value; a blank field gives an empty text, not none.
std::optional<QString> typedText(const QLineEdit* field) { return field->text(); }

}  // namespace

// The locale is fixed to English, so month names do not change with the system language. The day
// has two digits, as in "05 Mar".
QString poDateText(const QDateTime& date) {
  return QLocale(QLocale::English).toString(date.date(), QStringLiteral("dd MMM yyyy"));
}

std::optional<Money> typedAmount(const QString& text) { return Money::parse(text.trimmed().toStdString()); }

// The title can still test supplier because the base class is initialised before supplier_, which
// moves the value out. After that only supplier_ may be used.
SupplierEditDialog::SupplierEditDialog(ProviderContainer& container, std::optional<Supplier> supplier, QWidget* parent)
    : FormDialog(supplier ? QStringLiteral("Edit supplier") : QStringLiteral("Add supplier"), kSupplierFormWidth, parent),
      container_(container),
      supplier_(std::move(supplier)) {
  setObjectName(QStringLiteral("supplierEditDialog"));
  auto field = [&](const QString& label, const std::optional<QString>& value) {
    auto* edit = new QLineEdit(value.value_or(QString()), body());
    form()->addRow(label, edit);
    return edit;
  };
  // Stands in when a supplier is being added, so the same code fills both forms. It must live as
  // long as the reference that may be bound to it.
  const Supplier none;
  const Supplier& shown = supplier_ ? *supplier_ : none;
  name_ = field(QStringLiteral("Supplier / company name"), shown.name);
  contact_ = field(QStringLiteral("Contact person (optional)"), shown.contactPerson);
  phone_ = field(QStringLiteral("Phone (optional)"), shown.phone);
  phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+ ]*")), phone_));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  email_ = field(QStringLiteral("Email (optional)"), shown.email);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  gstin_ = field(QStringLiteral("GSTIN (optional)"), shown.gstin);
  gstin_->setMaxLength(15);
  connect(gstin_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText puts the cursor at the end, so its place is saved and restored; otherwise typing in
    // the middle would jump away after one letter. setText does not emit textEdited, so the
    // handler does not call itself.
    const int cursor = gstin_->cursorPosition();
    gstin_->setText(text.toUpper());
    gstin_->setCursorPosition(cursor);
  });
  address_ = field(QStringLiteral("Address (optional)"), shown.address);
  // A zero balance leaves the field blank, and save reads blank as zero again. Other values get
  // two decimals, so 1500.5 is shown as "1500.50".
  openingBalance_ = field(QStringLiteral("Opening balance owed (optional)"),
                          shown.openingBalance != 0 ? std::optional(QString::number(shown.openingBalance, 'f', 2))
                                                    : std::nullopt);
  openingBalance_->setValidator(decimalOnly(openingBalance_));
  auto* hint = new QLabel(QStringLiteral("Amount you already owe this supplier"), body());
  setTextStyle(hint, TextStyle::bodySmall);
  form()->addRow(hint);
  notes_ = field(QStringLiteral("Notes (optional)"), shown.notes);
  addErrorLine();
  save_ = addButtons(QStringLiteral("Save"));
  connect(save_, &QPushButton::clicked, this, [this] { spawn(save(QPointer(this))); });
  if (!supplier_) name_->setFocus();
}

// Checks run from the top of the form and stop at the first problem, before anything is disabled
// or written.
Task<void> SupplierEditDialog::save(QPointer<SupplierEditDialog> self) {
  if (self->name_->text().trimmed().isEmpty()) {
    self->showError(QStringLiteral("Enter the supplier name"));
    co_return;
  }
  const QString gstin = self->gstin_->text().trimmed();
  // The field's maximum length only stops longer input, so shorter numbers are caught here. Blank
  // is accepted, as the number is optional.
  if (!gstin.isEmpty() && gstin.size() != 15) {
    self->showError(QStringLiteral("GSTIN must be 15 characters"));
    co_return;
  }
  const QString balanceText = self->openingBalance_->text().trimmed();
  // Blank means zero, while text that cannot be read as an amount gives none. That difference lets
  // the next check refuse "1.2.3" yet accept an empty field.
  const std::optional<Money> openingBalance = balanceText.isEmpty() ? std::optional(Money()) : typedAmount(balanceText);
  if (!openingBalance) {
    // Never stored as 0: the shop would lose what it owes.
    self->showError(QStringLiteral("Opening balance must be a number"));
    co_return;
  }
  self->showError(QString());
  // Keeps a second click from starting another save while this one is waiting.
  self->save_->setEnabled(false);
  // The id is set only when an existing supplier is edited; a new one is sent without it.
  SupplierFields fields{.id = self->supplier_ ? std::optional(self->supplier_->id) : std::nullopt,
                        .name = self->name_->text(),
                        .contactPerson = typedText(self->contact_),
                        .phone = typedText(self->phone_),
                        .email = typedText(self->email_),
                        .gstin = gstin,
                        .address = typedText(self->address_),
                        .notes = typedText(self->notes_),
                        .openingBalance = *openingBalance};
  // Stays empty if save throws, which is how the code after the catch tells failure from success.
  std::optional<std::int64_t> id;
  try {
    id = co_await self->container_.read(supplierRepositoryProvider)->save(std::move(fields));
  } catch (...) {
    AppLog::w(QStringLiteral("Could not save the supplier"), std::current_exception());
  }
  if (!self) co_return;
  self->save_->setEnabled(true);
  if (!id) co_return;
  // Set before accept, because showSupplierEditDialog reads it once the dialog has closed as
  // accepted.
  self->savedId_ = id;
  self->accept();
}

// The name is read for the title before supplier is moved into supplier_, as the base class comes
// first. The payment time starts as the clock's current time.
SupplierPaymentDialog::SupplierPaymentDialog(ProviderContainer& container, Supplier supplier,
                                             std::optional<Money> proposed,
                                             std::optional<std::int64_t> purchaseOrderId, QWidget* parent)
    : FormDialog(QStringLiteral("Pay ") + supplier.name, kSupplierPaymentWidth, parent),
      container_(container),
      supplier_(std::move(supplier)),
      purchaseOrderId_(purchaseOrderId),
      paidAt_(container.read(clockProvider)->now()) {
  setObjectName(QStringLiteral("supplierPaymentDialog"));
  amount_ = new QLineEdit(body());
  amount_->setValidator(decimalOnly(amount_));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (proposed && proposed->paise() > 0) amount_->setText(QString::fromStdString(proposed->decimalText()));
  form()->addRow(QStringLiteral("Amount paid"), amount_);
  mode_ = new QComboBox(body());
  // The pointer can be null when the provider has no value. A missing or empty list falls back to
  // three modes, so the choice is never blank.
  const QStringList* methods = container_.read(paymentMethodsProvider).value();
  const QStringList modes = methods && !methods->isEmpty() ? *methods : QStringList{"Cash", "Card", "UPI"};
  mode_->addItems(modes);
  // Cash is preselected wherever it stands in the list; without it the first mode is used.
  mode_->setCurrentIndex(modes.contains(QStringLiteral("Cash")) ? modes.indexOf(QStringLiteral("Cash")) : 0);
  form()->addRow(QStringLiteral("Paid by"), mode_);
  dateButton_ = new QPushButton(poDateText(paidAt_), body());
  setButtonKind(dateButton_, ButtonKind::outlined);
  form()->addRow(QStringLiteral("Date"), dateButton_);
  // For order 12 the note starts as "PO #12". The link itself is kept in purchaseOrderId_, so
  // rewriting the note does not detach the payment from the order.
  note_ = new QLineEdit(purchaseOrderId_ ? QStringLiteral("PO #%1").arg(*purchaseOrderId_) : QString(), body());
  form()->addRow(QStringLiteral("Note / reference (optional)"), note_);
  addErrorLine();
  save_ = addButtons(QStringLiteral("Save payment"));
  connect(save_, &QPushButton::clicked, this, [this] { spawn(save(QPointer(this))); });
  connect(dateButton_, &QPushButton::clicked, this, [this] { spawn(chooseDate(QPointer(this))); });
  amount_->setFocus();
}

// Days after today cannot be chosen. A picked day is stored as its start, while an untouched date
// keeps the time at which the dialog was opened.
Task<void> SupplierPaymentDialog::chooseDate(QPointer<SupplierPaymentDialog> self) {
  const QDate today = self->container_.read(clockProvider)->now().date();
  const std::optional<QDate> day = co_await pickDate(self.data(), self->paidAt_.date(), QDate(2020, 1, 1), today);
  if (!self || !day) co_return;
  self->paidAt_ = day->startOfDay();
  self->dateButton_->setText(poDateText(self->paidAt_));
}

Task<void> SupplierPaymentDialog::save(QPointer<SupplierPaymentDialog> self) {
  const std::optional<Money> amount = typedAmount(self->amount_->text());
  // Zero is refused as well as unreadable or blank text, so "0.00" gives the same message as an
  // empty field.
  if (!amount || amount->paise() <= 0) {
    self->showError(QStringLiteral("Enter an amount"));
    co_return;
  }
  self->showError(QString());
  self->save_->setEnabled(false);
  NewSupplierPayment payment{.supplierId = self->supplier_.id,
                             .amount = *amount,
                             .paymentMode = self->mode_->currentText(),
                             .paidAt = self->paidAt_,
                             .note = self->note_->text(),
                             .purchaseOrderId = self->purchaseOrderId_,
                             .staffName = currentStaffName(self->container_)};
  // Becomes true only after addPayment has finished without throwing; the dialog closes on that
  // alone.
  bool saved = false;
  try {
    co_await self->container_.read(supplierRepositoryProvider)->addPayment(std::move(payment));
    saved = true;
  } catch (...) {
    AppLog::w(QStringLiteral("Could not save the supplier payment"), std::current_exception());
  }
  if (!self) co_return;
  self->save_->setEnabled(true);
  if (saved) self->accept();
}

Task<std::optional<std::int64_t>> showSupplierEditDialog(QPointer<QWidget> parent, ProviderContainer* container,
                                                         std::optional<Supplier> supplier) {
  QPointer<SupplierEditDialog> dialog = new SupplierEditDialog(*container, std::move(supplier), parent);
  const int code = co_await awaitDialog(dialog.data());
  // The dialog can be destroyed along with its parent during the wait, and then there is no id to
  // read.
  if (!dialog) co_return std::nullopt;
  const std::optional<std::int64_t> id = code == QDialog::Accepted ? dialog->savedId() : std::nullopt;
  dialog->deleteLater();
  co_return id;
}

Task<void> showSupplierPaymentDialog(QPointer<QWidget> parent, ProviderContainer* container, Supplier supplier,
                                     std::optional<Money> proposed, std::optional<std::int64_t> purchaseOrderId) {
  // Copied before supplier is moved into the dialog, since the message at the end still needs it.
  const QString name = supplier.name;
  QPointer<SupplierPaymentDialog> dialog =
      new SupplierPaymentDialog(*container, std::move(supplier), proposed, purchaseOrderId, parent);
  const int code = co_await awaitDialog(dialog.data());
  if (dialog) dialog->deleteLater();
  // The message is shown only if the payment was saved and the opening widget still exists.
  if (code == QDialog::Accepted && parent) {
    showAppSnackBar(QStringLiteral("Payment to ") + name + QStringLiteral(" recorded"), kSnackBarGreen);
  }
}

}  // namespace morvado
