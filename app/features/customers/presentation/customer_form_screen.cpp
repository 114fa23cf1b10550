/*
 * Creates a customer or edits an existing one, depending on whether the constructor is given one.
 * The fields are filled once; after that stateCode_, not the combo box, holds the chosen state,
 * and both the box and followGstin write to it. A click on Save runs check and then a coroutine
 * that copies the fields, stores them through the repository and calls closeSaved_ on success.
 * After a failure the form stays open with its contents, ready for another try.
 */
#include "features/customers/presentation/customer_form_screen.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/gst_identification_number.h"
#include "domain/gst_state_codes.h"
#include "features/settings/data/gst_settings.h"
#include "features/customers/data/customer_repository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kCustomerFormRed{0xC6, 0x28, 0x28};

// Blank or whitespace-only text becomes none, so an optional field is never stored as an empty
// string.
std::optional<QString> customerTextOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QLabel* customerFieldError(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setStyleSheet(QStringLiteral("color: #C62828;"));
  error->setVisible(false);
  return error;
}

// An empty text hides the label, so the same call sets an error and clears it, and check can read
// the result from the visibility.
void showCustomerFieldError(QLabel* label, const QString& text) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
}

QLabel* customerFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setInputLabel(label);
  return label;
}

}  // namespace

// customer_ decides the title, the initial contents and later whether save updates or creates.
CustomerFormScreen::CustomerFormScreen(ProviderContainer& container, std::optional<Customer> customer,
                                       std::function<void()> closeSaved, QWidget* parent)
    : QWidget(parent), container_(container), customer_(std::move(customer)), closeSaved_(std::move(closeSaved)) {
  stateCode_ = customer_ ? customer_->stateCode : std::nullopt;
  ListScreenFrame frame(this);
  title_ = frame.addHeader(customer_ ? QStringLiteral("Edit Customer") : QStringLiteral("New Customer"));
  saving_ = new CircularProgressIndicator(20, 2, this);
  saving_->setVisible(false);
  frame.addToHeader(saving_);
  save_ = new QPushButton(materialIcon(QStringLiteral("check"), 18, IconStyle::filled, QColor(0x61, 0x61, 0x61)),
                          QStringLiteral("Save"), this);
  setButtonKind(save_, ButtonKind::text);
  frame.addToHeader(save_);

  QVBoxLayout* column = frame.addScrollPage(6);
  QWidget* page = frame.page();

  // An empty customer stands in when there is none to edit, so the fields below are filled the
  // same way in both cases.
  const Customer none;
  const Customer& shown = customer_ ? *customer_ : none;
  column->addWidget(customerFieldLabel(QStringLiteral("Name"), page));
  name_ = new QLineEdit(shown.name, page);
  name_->addAction(materialIcon(QStringLiteral("person"), 18, IconStyle::outlined, QColor(0x75, 0x75, 0x75)),
                   QLineEdit::LeadingPosition);
  column->addWidget(name_);
  nameError_ = customerFieldError(page);
  column->addWidget(nameError_);
  column->addWidget(customerFieldLabel(QStringLiteral("Phone"), page));
  phone_ = new QLineEdit(shown.phone, page);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->addAction(materialIcon(QStringLiteral("phone"), 18, IconStyle::outlined, QColor(0x75, 0x75, 0x75)),
                    QLineEdit::LeadingPosition);
  column->addWidget(phone_);
  phoneError_ = customerFieldError(page);
  column->addWidget(phoneError_);
  column->addWidget(customerFieldLabel(QStringLiteral("Email (optional)"), page));
  email_ = new QLineEdit(shown.email.value_or(QString()), page);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);
  column->addWidget(customerFieldLabel(QStringLiteral("Address (optional)"), page));
  address_ = new QPlainTextEdit(shown.address.value_or(QString()), page);
  // Room for two lines of text plus 16 pixels for the frame and margins; the notes below get three
  // lines.
  address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 2 + 16);
  column->addWidget(address_);

  gstPart_ = new QWidget(page);
  auto* gst = new QVBoxLayout(gstPart_);
  gst->setContentsMargins(0, 0, 0, 0);
  gst->setSpacing(6);
  gst->addWidget(customerFieldLabel(QStringLiteral("GSTIN (business customers, optional)"), gstPart_));
  gstin_ = new QLineEdit(shown.gstin.value_or(QString()), gstPart_);
  gst->addWidget(gstin_);
  gstinError_ = customerFieldError(gstPart_);
  gst->addWidget(gstinError_);
  gst->addWidget(customerFieldLabel(QStringLiteral("State (place of supply)"), gstPart_));
  state_ = new QComboBox(gstPart_);
  // Row 0 carries no data and means that no state is set; the rows after it carry their code.
  state_->addItem(QStringLiteral("Same as shop / not set"));
  for (const GstState& entry : kGstStateNames) {
    state_->addItem(QString::fromLatin1(entry.code) + QStringLiteral(" - ") + QString::fromLatin1(entry.name),
                    QString::fromLatin1(entry.code));
  }
  // findData gives -1 for a code that isn't in the list. The box then shows row 0, but stateCode_
  // keeps the stored code until the user or the GSTIN changes it.
  const int stateIndex = stateCode_ ? state_->findData(*stateCode_) : -1;
  state_->setCurrentIndex(stateIndex > 0 ? stateIndex : 0);
  gst->addWidget(state_);
  auto* hint = new QHBoxLayout;
  hint->addWidget(new MaterialIcon(QStringLiteral("map"), 16, IconStyle::outlined, gstPart_));
  auto* hintText = new QLabel(QStringLiteral("Different from your shop's state → IGST instead of CGST + SGST"), gstPart_);
  hintText->setWordWrap(true);
  setTextStyle(hintText, TextStyle::bodySmall);
  hint->addWidget(hintText, 1);
  gst->addLayout(hint);
  // Only hidden, not left out: the fields still hold the stored GSTIN and state, so saving with
  // GST invoicing off doesn't erase them.
  gstPart_->setVisible(container_.read(gstInvoicingEnabledProvider));
  column->addWidget(gstPart_);

  column->addWidget(customerFieldLabel(QStringLiteral("Notes (optional)"), page));
  notes_ = new QPlainTextEdit(shown.notes.value_or(QString()), page);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
  column->addWidget(notes_);
  column->addStretch();

  // textChanged fires on later changes only, so opening a customer doesn't replace the stored
  // state with the one in the GSTIN.
  connect(gstin_, &QLineEdit::textChanged, this, &CustomerFormScreen::followGstin);
  // activated is sent only when the user picks a row, so the setCurrentIndex in followGstin
  // doesn't come back through here.
  connect(state_, &QComboBox::activated, this, [this](int index) {
    stateCode_ = index > 0 ? std::optional(state_->itemData(index).toString()) : std::nullopt;
  });
  connect(save_, &QPushButton::clicked, this, [this] { spawn(save(QPointer(this))); });
}

QString CustomerFormScreen::titleText() const { return title_->text(); }
// Empty until the form is on screen, because isVisible includes the ancestors; check uses
// isVisibleTo and doesn't depend on that.
QString CustomerFormScreen::nameError() const { return nameError_->isVisible() ? nameError_->text() : QString(); }
QString CustomerFormScreen::phoneError() const { return phoneError_->isVisible() ? phoneError_->text() : QString(); }
QString CustomerFormScreen::gstinError() const { return gstinError_->isVisible() ? gstinError_->text() : QString(); }

// Sets the state from the GSTIN as it is typed. Text that yields no code leaves the state alone,
// but a state picked by hand lasts only until an edit of the GSTIN yields a different code.
void CustomerFormScreen::followGstin(const QString& text) {
  const std::optional<QString> code = stateCodeFromGstin(text.trimmed().toUpper());
  if (!code || code == stateCode_) return;
  stateCode_ = code;
  const int index = state_->findData(*code);
  state_->setCurrentIndex(index > 0 ? index : 0);
}

// Runs all the tests before answering, so every faulty field shows its message at once and
// corrected ones lose theirs.
bool CustomerFormScreen::check() {
  showCustomerFieldError(nameError_, name_->text().trimmed().isEmpty() ? QStringLiteral("Name is required") : QString());
  showCustomerFieldError(phoneError_,
                         phone_->text().trimmed().isEmpty() ? QStringLiteral("Phone is required") : QString());
  const QString gstin = gstin_->text().trimmed().toUpper();
  // An empty GSTIN is fine, and a hidden GST part isn't checked, as the user could neither see nor
  // correct the fault. Lower-case input passes because it is upper-cased first.
  const bool gstinFault = gstPart_->isVisibleTo(this) && !gstin.isEmpty() && !isValidGstin(gstin);
  showCustomerFieldError(gstinError_,
                         gstinFault ? QStringLiteral("Not a valid GSTIN (check the 15 characters)") : QString());
  return !nameError_->isVisibleTo(this) && !phoneError_->isVisibleTo(this) && !gstinFault;
}

// Faulty input ends here with the messages showing and nothing stored.
Task<void> CustomerFormScreen::save(QPointer<CustomerFormScreen> self) {
  if (!self->check()) co_return;
  // The spinner takes the button's place, so a second click can't start another save while this
  // one is running.
  self->save_->setVisible(false);
  self->saving_->setVisible(true);
  // Upper-cased and trimmed as in check, so the stored text is the one that was tested.
  const std::optional<QString> gstin = customerTextOrNone(self->gstin_->text().toUpper());
  // A state chosen or none: then the valid GSTIN's own.
  const std::optional<QString> state =
      self->stateCode_ ? self->stateCode_ : (isValidGstin(gstin) ? stateCodeFromGstin(gstin) : std::nullopt);
  // All fields are copied before the first wait, so typing during the save doesn't change what is
  // stored.
  const QString name = self->name_->text().trimmed();
  const QString phone = self->phone_->text().trimmed();
  const std::optional<QString> email = customerTextOrNone(self->email_->text());
  const std::optional<QString> address = customerTextOrNone(self->address_->toPlainText());
  const std::optional<QString> notes = customerTextOrNone(self->notes_->toPlainText());
  const std::shared_ptr<CustomerRepository> customers = self->container_.read(customerRepositoryProvider);
  std::exception_ptr failure;
  try {
    if (self->customer_) {
      // Starts from the loaded customer so that values without a field here, such as the id, are
      // carried over. customer_ itself stays as loaded.
      Customer changed = *self->customer_;
      changed.name = name;
      changed.phone = phone;
      changed.email = email;
      changed.address = address;
      changed.notes = notes;
      changed.gstin = gstin;
      changed.stateCode = state;
      co_await customers->update(std::move(changed));
    } else {
      co_await customers->create({.name = name,
                                  .phone = phone,
                                  .email = email,
                                  .address = address,
                                  .notes = notes,
                                  .gstin = gstin,
                                  .stateCode = state});
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // If the form was closed meanwhile, there is nothing left to update, and closeSaved_ isn't
  // called.
  if (!self) co_return;
  self->saving_->setVisible(false);
  self->save_->setVisible(true);
  if (failure) {
    showAppSnackBar(QStringLiteral("Failed to save: ") + errorText(failure), kCustomerFormRed);
    co_return;
  }
  // The last step, since the callback may close and destroy the form.
  if (self->closeSaved_) self->closeSaved_();
}

namespace {

// Without a customer the sample shows the empty "New Customer" form, and its close callback does
// nothing.
const ShotRegistration kCustomerFormShot{"customer-form", [](ProviderContainer& c) -> QWidget* {
                                           return new CustomerFormScreen(c, std::nullopt, [] {});
                                         }};

}  // namespace

}  // namespace morvado
