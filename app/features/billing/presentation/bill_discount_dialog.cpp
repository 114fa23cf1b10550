#include "features/billing/presentation/bill_discount_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/money.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace morvado {

namespace {

constexpr int kDiscountDialogWidth = 320;
constexpr int kPercentChips[] = {5, 10, 15, 20, 25};
constexpr int kAmountChips[] = {10, 20, 50, 100, 200};

}  // namespace

std::optional<double> billDiscountAmount(const QString& text, bool percentage, double total) {
  bool ok = false;
  double number = text.trimmed().toDouble(&ok);
  if (!ok) number = 0;
  if (number < 0) return std::nullopt;
  const double amount = percentage ? total * std::clamp(number, 0.0, 100.0) / 100 : std::clamp(number, 0.0, total);
  return roundMoney(amount);
}

BillDiscountDialog::BillDiscountDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("billDiscountDialog"));
  setFixedWidth(kDiscountDialogWidth);
  const BillingState& cart = container_.read(billingControllerProvider);
  itemsTotal_ = cart.itemsTotal();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);

  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Custom discount"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* totalLine = new QLabel(QStringLiteral("Bill total before discount: ") + money.format(itemsTotal_), this);
  totalLine->setObjectName(QStringLiteral("itemsTotal"));
  column->addWidget(totalLine);

  auto* modes = new QHBoxLayout;
  modes->setSpacing(0);
  amountHalf_ = new QPushButton(money.symbol + QStringLiteral(" Amount"), this);
  percentHalf_ = new QPushButton(QStringLiteral("% Percentage"), this);
  for (QPushButton* half : {amountHalf_, percentHalf_}) {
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
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (cart.discount > 0) field_->setText(QString::number(cart.discount, 'f', 2));
  suffix_ = new QLabel(QStringLiteral("%"), this);
  entry->addWidget(prefix_);
  entry->addWidget(field_, 1);
  entry->addWidget(suffix_);
  column->addLayout(entry);
  connect(field_, &QLineEdit::returnPressed, this, &BillDiscountDialog::apply);

  chipRow_ = new QWidget(this);
  new QHBoxLayout(chipRow_);
  chipRow_->layout()->setContentsMargins(0, 0, 0, 0);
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

  refresh();
  field_->setFocus();
}

void BillDiscountDialog::setPercentage(bool percentage) {
  percentage_ = percentage;
  refresh();
}

void BillDiscountDialog::apply() {
  const std::optional<double> amount = billDiscountAmount(field_->text(), percentage_, itemsTotal_);
  if (!amount) return;
  container_.notifier(billingControllerProvider)->setDiscount(*amount);
  accept();
}

void BillDiscountDialog::clear() {
  container_.notifier(billingControllerProvider)->setDiscount(0);
  accept();
}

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

  for (QPushButton* chip : chips_) delete chip;
  chips_.clear();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  auto addChip = [this](const QString& text, int number) {
    auto* chip = new QPushButton(text, chipRow_);
    chip->setObjectName(QStringLiteral("chip"));
    chip->setAutoDefault(false);
    setButtonKind(chip, ButtonKind::outlined);
    connect(chip, &QPushButton::clicked, this, [this, number] { field_->setText(QString::number(number)); });
    chipRow_->layout()->addWidget(chip);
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
  auto* dialog = new BillDiscountDialog(container, host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace morvado
