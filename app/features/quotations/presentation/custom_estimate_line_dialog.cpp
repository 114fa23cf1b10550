/*
 * Asks for one hand-typed estimate line and hands it over only when its values pass the checks.
 * The fields limit what can be typed, but text such as "." still gets through, so submit judges
 * the values again. A refusal shows a message and keeps the dialog open; otherwise submit fills
 * line_ and accepts. The coroutine at the end shows the dialog, waits for it, copies the line out
 * and disposes of the dialog.
 */
#include "features/quotations/presentation/custom_estimate_line_dialog.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_roles.h"
#include "domain/amount_checks.h"
#include "core/widgets/modal_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kCustomLineDialogWidth = 360;
const QColor kCustomLineRefusal{0x32, 0x32, 0x32};

// Keeps only the leading part of what is typed that reads as digits with at most one point.
void keepLeadingDecimal(QLineEdit* field) {
  // The field is also the context object, so the connection ends with it.
  QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
    // Matches from the start and stops at the first misfit: "12.5.3" keeps "12.5", and "-5" keeps
    // nothing, so no sign can be entered.
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d*"));
    const QString kept = leading.match(text).captured(0);
    // setText emits textChanged again. For "12a" the second pass sees "12", finds nothing to cut
    // and stops; without the comparison it would call itself endlessly.
    if (kept != text) field->setText(kept);
  });
}

}  // namespace

CustomEstimateLineDialog::CustomEstimateLineDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("customEstimateLineDialog"));
  setWindowTitle(QStringLiteral("Custom line item"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* note = new QLabel(QStringLiteral("Not added to inventory — for this estimate only."), this);
  note->setWordWrap(true);
  setTextStyle(note, TextStyle::bodySmall);
  note->setMinimumWidth(kCustomLineDialogWidth);
  column->addWidget(note);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  description_ = new QLineEdit(this);
  form->addRow(QStringLiteral("Description"), description_);
  price_ = new QLineEdit(this);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  keepLeadingDecimal(price_);
  form->addRow(QStringLiteral("Unit price"), price_);
  column->addLayout(form);
  auto* pair = new QHBoxLayout;
  auto* taxForm = new QFormLayout;
  taxForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
  tax_ = new QLineEdit(QStringLiteral("0"), this);
  tax_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  keepLeadingDecimal(tax_);
  taxForm->addRow(QStringLiteral("Tax %"), tax_);
  auto* quantityForm = new QFormLayout;
  quantityForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
  quantity_ = new QLineEdit(QStringLiteral("1"), this);
  // Refuses a keystroke that is not a digit. Empty text still passes, so submit has to deal with
  // it.
  quantity_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), quantity_));
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  quantityForm->addRow(QStringLiteral("Qty"), quantity_);
  pair->addLayout(taxForm, 1);
  pair->addLayout(quantityForm, 1);
  column->addLayout(pair);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  add_ = new QPushButton(QStringLiteral("Add"), this);
  setButtonKind(add_, ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(add_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Goes to submit rather than accept, so wrong input cannot close the dialog as accepted.
  connect(add_, &QPushButton::clicked, this, &CustomEstimateLineDialog::submit);
  description_->setFocus();
}

void CustomEstimateLineDialog::submit() {
  const QString name = description_->text().trimmed();
  bool priceRead = false;
  const double price = price_->text().trimmed().toDouble(&priceRead);
  bool taxRead = false;
  double tax = tax_->text().trimmed().toDouble(&taxRead);
  // An empty tax field, or a lone point, counts as no tax, while an unreadable price is refused.
  if (!taxRead) tax = 0;
  bool quantityRead = false;
  int quantity = quantity_->text().trimmed().toInt(&quantityRead);
  // Empty text and numbers too large for an int, such as 99999999999, both become 0 and are
  // refused by the quantity test below.
  if (!quantityRead) quantity = 0;
  // Holds the first fault found, from the description to the quantity, so one message shows at a
  // time. Empty means the input is accepted.
  QString refusal;
  if (name.isEmpty()) {
    refusal = QStringLiteral("Enter a description");
  } else if (!priceRead || price < 0) {
    refusal = QStringLiteral("Enter a valid price");
  } else if (const std::optional<QString> fault = priceFault(price, QStringLiteral("The price"))) {
    // Priced to the paisa, a price of more decimals would be stored as another amount than the estimate's.
    refusal = *fault;
  } else if (const std::optional<QString> fault = percentFault(tax, QStringLiteral("The tax rate"))) {
    refusal = *fault;
  } else if (quantity < 1) {
    refusal = QStringLiteral("Enter a valid quantity");
  }
  if (!refusal.isEmpty()) {
    showAppSnackBar(refusal, kCustomLineRefusal);
    return;
  }
  line_ = CustomEstimateLine{.name = name, .price = price, .quantity = quantity, .taxPercent = tax};
  accept();
}

// The parent owns the dialog and may delete it during the wait, hence the guarded pointer and the
// empty result when it is gone.
Task<std::optional<CustomEstimateLine>> showAddCustomEstimateLineDialog(QPointer<QWidget> parent) {
  QPointer<CustomEstimateLineDialog> dialog = new CustomEstimateLineDialog(parent);
  const int code = co_await awaitDialog(dialog.data());
  if (!dialog) co_return std::nullopt;
  // Copied before the dialog is scheduled for deletion. deleteLater leaves the deletion to the
  // event loop, as this may resume from within one of the dialog's own signals.
  const std::optional<CustomEstimateLine> line = code == QDialog::Accepted ? dialog->line() : std::nullopt;
  dialog->deleteLater();
  co_return line;
}

}  // namespace morvado
