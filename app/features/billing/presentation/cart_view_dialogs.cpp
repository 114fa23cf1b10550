/*
 * Asks for one number about a cart line, its quantity or its price, and hands an accepted entry to
 * the billing controller. Each question is a coroutine: it builds the shared number dialog, waits
 * for the answer, parses the text and calls the controller when parsing gives a value. Host and
 * dialog are held by weak pointers, because either can be destroyed during the wait.
 */
#include "features/billing/presentation/cart_view_dialogs.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/quantity_limit.h"
#include "domain/decimal_text.h"
#include "domain/quantity.h"
#include "domain/sell_unit.h"
#include "core/widgets/modal_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

// A dialog of one centred number field and "Cancel" / `submitLabel`; Enter submits too.
struct NumberDialog {
  QDialog* dialog;
  // A child of the dialog, so it may be read only while the dialog still exists.
  QLineEdit* field;
};

// Builds the dialog without opening it; the caller waits on it. Adding the heading to the column
// makes it a child of the dialog, so it is destroyed along with it.
NumberDialog numberDialog(QWidget* host, const QString& title, QWidget* heading, const QString& text,
                          const QString& hint, const QString& submitLabel) {
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("cartLineDialog"));
  dialog->setWindowTitle(title);
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(heading);
  auto* field = new QLineEdit(text, dialog);
  field->setObjectName(QStringLiteral("cartLineField"));
  field->setFixedWidth(180);
  field->setAlignment(Qt::AlignCenter);
  field->setPlaceholderText(hint);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
  // The old value starts selected, so the first typed digit replaces it.
  field->selectAll();
  column->addWidget(field, 0, Qt::AlignHCenter);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* submit = buttons->addButton(submitLabel, QDialogButtonBox::AcceptRole);
  cancel->setAutoDefault(false);
  submit->setDefault(true);
  setButtonKind(submit, ButtonKind::filled);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
  field->setFocus();
  return {dialog, field};
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextStyle(label, TextStyle::titleMedium);
  return label;
}

}  // namespace

// "1,5" gives 1.5, while "1,234.5" becomes "1.234.5" and is rejected.
std::optional<double> parseLineQuantity(const QString& text) {
  bool ok = false;
  const double quantity = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(quantity) || quantity <= 0 || quantity > kMostLineQuantity) return std::nullopt;
  if (!Quantity::hasAtMostThreeDecimals(quantity)) return std::nullopt;
  return quantity;
}

// A price of 0 is allowed, unlike a quantity of 0. "12.34" passes, "12.345" has too many decimals
// and "12,50" does not parse.
std::optional<double> parseLinePrice(const QString& text) {
  bool ok = false;
  const double price = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(price) || price < 0 || !hasAtMostDecimals(price, 2)) return std::nullopt;
  return price;
}

// The item is taken by value, so the coroutine keeps its own copy while the cart changes during
// the wait.
Task<void> askLineQuantity(QPointer<QWidget> host, ProviderContainer* container, Item item, double quantity) {
  if (!host) co_return;
  auto* heading = headingLabel(QStringLiteral("Set Quantity"), host);
  const NumberDialog asked =
      numberDialog(host, QStringLiteral("Set Quantity"), heading, sellUnitFromStorage(item.sellUnit).formatQty(quantity),
                   QStringLiteral("Enter quantity"), QStringLiteral("Set"));
  const QPointer<QDialog> dialog = asked.dialog;
  const int answer = co_await awaitDialog(dialog);
  // The text has to be taken before the dialog is released. A dialog that went with its host
  // yields an empty text.
  const QString text = dialog ? asked.field->text() : QString();
  if (dialog) dialog->deleteLater();
  if (!host || answer != QDialog::Accepted) co_return;
  if (const std::optional<double> entered = parseLineQuantity(text)) {
    container->notifier(billingControllerProvider)->updateQuantity(item, *entered);
  }
}

// Works like askLineQuantity, with the item's name and its stored price above the field.
Task<void> askLinePrice(QPointer<QWidget> host, ProviderContainer* container, Item item) {
  if (!host) co_return;
  const QString symbol = container->read(currencyProvider);
  auto* heading = new QWidget(host);
  auto* lines = new QVBoxLayout(heading);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->addWidget(headingLabel(QStringLiteral("Override Price"), heading));
  auto* name = new QLabel(item.name, heading);
  name->setObjectName(QStringLiteral("priceDialogName"));
  setTextStyle(name, TextStyle::bodySmall);
  lines->addWidget(name);
  auto* original = new QLabel(QStringLiteral("Original: ") + symbol + QString::number(item.price, 'f', 2), heading);
  original->setObjectName(QStringLiteral("priceDialogOriginal"));
  setTextStyle(original, TextStyle::bodySmall);
  lines->addWidget(original);
  const NumberDialog asked = numberDialog(host, QStringLiteral("Override Price"), heading,
                                          QString::number(item.price, 'f', 2), QStringLiteral("0.00"),
                                          QStringLiteral("Apply"));
  // The currency symbol is a label laid over the field, not part of its text, so parseLinePrice
  // sees the number alone. The left text margin, as wide as the label, keeps the digits clear of
  // it.
  auto* prefix = new QLabel(symbol + QLatin1Char(' '), asked.field);
  prefix->setObjectName(QStringLiteral("pricePrefix"));
  prefix->move(8, 8);
  asked.field->setTextMargins(prefix->sizeHint().width(), 0, 0, 0);
  const QPointer<QDialog> dialog = asked.dialog;
  const int answer = co_await awaitDialog(dialog);
  const QString text = dialog ? asked.field->text() : QString();
  if (dialog) dialog->deleteLater();
  if (!host || answer != QDialog::Accepted) co_return;
  if (const std::optional<double> entered = parseLinePrice(text)) {
    container->notifier(billingControllerProvider)->overridePrice(item, *entered);
  }
}

}  // namespace morvado
