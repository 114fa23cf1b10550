/*
 * Lets the user set one discount for the whole cart, typed as an amount or as a percentage of the
 * items' total. billDiscountAmount turns the text into money or an error; apply shows the error
 * and stays open, or hands the money to the billing controller and closes. The controller is given
 * a fixed amount in either mode, not the percentage. The current mode is kept in percentage_, and
 * refresh redraws what depends on it.
 */
#include "features/billing/presentation/bill_discount_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "domain/percent.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace morvado {

namespace {

constexpr int kDiscountDialogWidth = 320;
constexpr int kPercentChips[] = {5, 10, 15, 20, 25};
constexpr int kAmountChips[] = {10, 20, 50, 100, 200};
constexpr int kChipsPerRow = 3;

}  // namespace

// Gives either an amount or an error text, and touches no widget or cart. It caps a discount that
// is too large instead of refusing it.
BillDiscountEntry billDiscountAmount(const QString& text, bool percentage, Money total) {
  const QString typed = text.trimmed();
  // An empty field is a discount of zero, not a mistake, so applying it removes the discount.
  if (typed.isEmpty()) return {.amount = Money()};
  // A percentage is read like an amount: two decimals, so 12.5 % is 1250 hundredths.
  const std::optional<Money> number = Money::parse(typed.toStdString());
  if (!number) {
    return {.error = percentage ? QStringLiteral("Enter the percentage as a number, like 10 or 12.5")
                                : QStringLiteral("Enter the discount as an amount, like 50 or 12.50")};
  }
  if (number->isNegative()) return {.error = QStringLiteral("The discount cannot be below zero")};
  // On a total of ₹320, a typed 500 becomes ₹320. A total below zero counts as zero.
  if (!percentage) return {.amount = min(*number, max(total, Money()))};
  // Anything over 100 % is cut to the whole. 12.5 % of ₹200 is 1250 of 10000 parts, or ₹25.
  const std::int64_t hundredths = std::min<std::int64_t>(number->paise(), Percent::kWhole);
  return {.amount = max(total, Money()).timesRatio(hundredths, Percent::kWhole)};
}

BillDiscountDialog::BillDiscountDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("billDiscountDialog"));
  setFixedWidth(kDiscountDialogWidth);
  const BillingState& cart = container_.read(billingControllerProvider);
  // Kept for the life of the dialog, so the discount is worked out from the same total that the
  // user sees.
  itemsTotal_ = cart.itemsTotal();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);

  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Custom discount"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* totalLine = new QLabel(QStringLiteral("Bill total before discount: ") + money.format(itemsTotal_.rupees()), this);
  totalLine->setObjectName(QStringLiteral("itemsTotal"));
  column->addWidget(totalLine);

  auto* modes = new QHBoxLayout;
  modes->setSpacing(0);
  amountHalf_ = new QPushButton(money.symbol + QStringLiteral(" Amount"), this);
  percentHalf_ = new QPushButton(QStringLiteral("% Percentage"), this);
  for (QPushButton* half : {amountHalf_, percentHalf_}) {
    // In a QDialog, Enter also clicks an auto-default button. With this off on every button here,
    // Enter in the field only runs apply and cannot switch the mode or clear the discount.
    half->setAutoDefault(false);
    modes->addWidget(half, 1);
  }
  connect(amountHalf_, &QPushButton::clicked, this, [this] { setPercentage(false); });
  connect(percentHalf_, &QPushButton::clicked, this, [this] { setPercentage(true); });
  column->addLayout(modes);

  auto* entry = new QHBoxLayout;
  prefix_ = new QLabel(money.symbol, this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("discount"));
  field_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
  // Only a hint to on-screen keyboards; other text can still be typed, and billDiscountAmount
  // rejects it.
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The cart holds its discount as money, so one entered as a percentage comes back as the amount
  // it made.
  if (cart.discount > Money()) field_->setText(QString::fromStdString(cart.discount.decimalText()));
  suffix_ = new QLabel(QStringLiteral("%"), this);
  entry->addWidget(prefix_);
  entry->addWidget(field_, 1);
  entry->addWidget(suffix_);
  column->addLayout(entry);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("discountError"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(kRegisterRed.name()));
  error_->hide();
  column->addWidget(error_);
  connect(field_, &QLineEdit::returnPressed, this, &BillDiscountDialog::apply);
  connect(field_, &QLineEdit::textEdited, error_, &QLabel::hide);

  // The chips have a container of their own, so refresh can replace them without disturbing the
  // rest of the column.
  chipRow_ = new QWidget(this);
  auto* chipGrid = new QGridLayout(chipRow_);
  chipGrid->setContentsMargins(0, 0, 0, 0);
  chipGrid->setSpacing(6);
  column->addWidget(chipRow_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* clearButton = new QPushButton(QStringLiteral("Clear"), this);
  clearButton->setObjectName(QStringLiteral("clear"));
  auto* applyButton = new QPushButton(QStringLiteral("Apply"), this);
  applyButton->setObjectName(QStringLiteral("apply"));
  setButtonKind(clearButton, ButtonKind::text);
  setButtonKind(applyButton, ButtonKind::filled);
  clearButton->setAutoDefault(false);
  applyButton->setAutoDefault(false);
  buttons->addWidget(clearButton);
  buttons->addWidget(applyButton);
  column->addLayout(buttons);
  connect(clearButton, &QPushButton::clicked, this, &BillDiscountDialog::clear);
  connect(applyButton, &QPushButton::clicked, this, &BillDiscountDialog::apply);

  // Has to follow the creation of the widgets, since it styles the halves, shows the right unit
  // and fills the chip row.
  refresh();
  field_->setFocus();
}

// The typed text stays as it is and only its meaning changes: 10 goes from an amount of 10 to 10
// %.
void BillDiscountDialog::setPercentage(bool percentage) {
  percentage_ = percentage;
  refresh();
}

void BillDiscountDialog::apply() {
  const BillDiscountEntry entry = billDiscountAmount(field_->text(), percentage_, itemsTotal_);
  if (!entry.amount) {
    error_->setText(entry.error);
    error_->show();
    return;
  }
  container_.notifier(billingControllerProvider)->setDiscount(*entry.amount);
  accept();
}

// Does not read the field, so it works even when the text there is not a number.
void BillDiscountDialog::clear() {
  container_.notifier(billingControllerProvider)->setDiscount(Money());
  accept();
}

// isHidden looks at the label's own state, so the message can be read even while the dialog itself
// is not on screen; isVisible would be false then.
QString BillDiscountDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void BillDiscountDialog::refresh() {
  const QColor primary = AppTheme::primaryOf(this);
  const QString selected =
      QStringLiteral("background: %1; color: white; border: 1px solid %1; padding: 8px;").arg(primary.name());
  const QString unselected =
      QStringLiteral("background: transparent; color: %1; border: 1px solid %1; padding: 8px;").arg(primary.name());
  amountHalf_->setStyleSheet(percentage_ ? unselected : selected);
  percentHalf_->setStyleSheet(percentage_ ? selected : unselected);
  prefix_->setVisible(!percentage_);
  suffix_->setVisible(percentage_);
  field_->setPlaceholderText(percentage_ ? QStringLiteral("e.g. 10") : QStringLiteral("0.00"));

  // Deleting at once is possible because a chip's click only fills the field and never leads here;
  // only the mode halves do. The list must be emptied before new chips are added, since its size
  // gives the next chip's place.
  for (QPushButton* chip : chips_) delete chip;
  chips_.clear();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  // Three to a row: five in one do not fit the dialog's width.
  auto addChip = [this](const QString& text, int number) {
    auto* chip = new QPushButton(text, chipRow_);
    chip->setObjectName(QStringLiteral("chip"));
    chip->setAutoDefault(false);
    setButtonKind(chip, ButtonKind::chip);
    // Fills in the bare number without the currency or percent sign, which Money::parse then
    // reads. The discount is not set until Apply.
    connect(chip, &QPushButton::clicked, this, [this, number] { field_->setText(QString::number(number)); });
    const int place = static_cast<int>(chips_.size());
    // The fourth chip has place 3, which is row 1, column 0.
    static_cast<QGridLayout*>(chipRow_->layout())->addWidget(chip, place / kChipsPerRow, place % kChipsPerRow);
    chips_.push_back(chip);
  };
  if (percentage_) {
    for (int number : kPercentChips) addChip(QString::number(number) + QLatin1Char('%'), number);
  } else {
    for (int number : kAmountChips) addChip(money.format(number), number);
  }
}

void showBillDiscountDialog(QWidget* host, ProviderContainer& container) {
  if (container.read(billingControllerProvider).items.empty()) {
    showAppSnackBar(QStringLiteral("Add items before applying a discount"), kRegisterRed, std::chrono::seconds(4));
    return;
  }
  // open returns at once, so the dialog must outlive this function; it lives on the heap and
  // deletes itself when closed.
  auto* dialog = new BillDiscountDialog(container, host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

namespace {

// Over a cart of three lines, in percent, with a preset chosen.
const ShotRegistration kDiscountShot{"discount-dialog", [](ProviderContainer& container) -> QWidget* {
  std::vector<CartItem> lines;
  for (const auto& [name, price, quantity] : {std::tuple{"Masala Dosa", 90.0, 2.0}, std::tuple{"Filter Coffee", 35.0, 3.0},
                                              std::tuple{"Idli Vada Combo", 70.0, 1.0}}) {
    lines.push_back({.item = Item{.id = 0, .name = QString::fromUtf8(name), .price = price}, .quantity = quantity});
  }
  // The cart must be filled before the dialog is built, because the constructor reads the total.
  // The lines come to 180, 105 and 70.
  container.notifier(billingControllerProvider)->replaceCartContents(std::move(lines), Money());
  auto* dialog = new BillDiscountDialog(container);
  dialog->setPercentage(true);
  return dialog;
}};

}  // namespace

}  // namespace morvado
