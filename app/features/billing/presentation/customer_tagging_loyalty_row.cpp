/*
 * Shows the tagged customer's points and redeems them on the bill or takes that back. refresh()
 * derives the text and button from the cart, the stored customer, the point value and the currency
 * format, and runs again when one of them changes. pressButton() changes only the cart, whose
 * listener then redraws the row. Both use redeemablePoints(), so the offer shown and the points
 * taken follow the same limit.
 */
#include "features/billing/presentation/customer_tagging_loyalty_row.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/settings/data/loyalty_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

}  // namespace

// The current points discount is added back, so points already redeemed do not lower the limit.
// Division in paise drops any part of a point: a bill of 101.50 with points worth 1.00 gives 10150
// / 100 = 101, and a balance of 60 cuts that to 60.
std::int64_t redeemablePoints(const BillingState& cart, std::int64_t balance, Money pointValue) {
  // Also keeps the division below from dividing by zero.
  if (pointValue.isNegative() || pointValue.isZero()) return 0;
  const Money beforePoints = cart.total() + cart.pointsDiscount;
  // std::clamp needs its upper bound to be no less than the lower, so a negative balance is raised
  // to 0 first.
  return std::clamp<std::int64_t>(beforePoints.paise() / pointValue.paise(), 0, std::max<std::int64_t>(balance, 0));
}

LoyaltyRedeemRow::LoyaltyRedeemRow(ProviderContainer& container, std::int64_t customerId, QWidget* parent)
    : QFrame(parent), container_(container), customerId_(customerId) {
  setObjectName(QStringLiteral("loyaltyRedeemRow"));
  setStyleSheet(QStringLiteral("#loyaltyRedeemRow { background: rgba(237, 137, 54, 0.12); border-radius: 8px; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 4, 6, 4);
  auto* star = new MaterialIcon(QStringLiteral("star"), 18, IconStyle::filled, this);
  star->setColor(kRegisterOrange);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  button_ = new QPushButton(this);
  setButtonKind(button_, ButtonKind::text);
  button_->setAutoDefault(false);
  row->addWidget(star);
  row->addWidget(text_, 1);
  row->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, &LoyaltyRedeemRow::pressButton);
  // Held as a member because the provider is AutoDispose: this listener keeps the loaded customer
  // alive between the reads in refresh() and pressButton().
  fresh_ = container_.listen(freshCustomerProvider(customerId_),
                             [this](const AsyncValue<std::optional<Customer>>&) { refresh(); });
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(loyaltyPointValueProvider, [this](double) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));
  refresh();
}

QString LoyaltyRedeemRow::text() const { return text_->text(); }

// isHidden() looks at the button's own state, whereas isVisible() would also be false while the
// page around it is not shown.
QString LoyaltyRedeemRow::buttonText() const { return button_->isHidden() ? QString() : button_->text(); }

// The cart decides between undo and redeem, not the button's label. The points are worked out anew
// at the press, and a customer not loaded yet counts as 0 points, so nothing is redeemed.
void LoyaltyRedeemRow::pressButton() {
  auto cart = container_.notifier(billingControllerProvider);
  if (cart->state().pointsRedeemed > 0) {
    cart->clearPointsRedemption();
    return;
  }
  const std::optional<Customer> customer =
      container_.read(freshCustomerProvider(customerId_)).valueOr(std::optional<Customer>());
  const double pointValue = container_.read(loyaltyPointValueProvider);
  const std::int64_t points = redeemablePoints(cart->state(), customer ? customer->loyaltyPoints : 0,
                                               Money::clampedFromRupees(pointValue));
  if (points > 0) cart->redeemPoints(points, pointValue);
}

void LoyaltyRedeemRow::refresh() {
  const BillingState& cart = container_.read(billingControllerProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  // While points are redeemed the cart alone supplies the text, so Undo stays available even if
  // the customer cannot be read.
  if (cart.pointsRedeemed > 0) {
    text_->setText(QStringLiteral("Redeeming %1 pts (\u2212%2)").arg(cart.pointsRedeemed).arg(money.format(cart.pointsDiscount.rupees(), true)));
    button_->setText(QStringLiteral("Undo"));
    button_->show();
    return;
  }
  std::optional<Customer> customer;
  try {
    customer = container_.read(freshCustomerProvider(customerId_)).valueOr(std::optional<Customer>());
  } catch (const std::exception&) {
    customer.reset();  // a failed read counts as no points
  }
  const std::int64_t balance = customer ? customer->loyaltyPoints : 0;
  const Money pointValue = Money::clampedFromRupees(container_.read(loyaltyPointValueProvider));
  const std::int64_t redeemable = redeemablePoints(cart, balance, pointValue);
  QString line = QStringLiteral("%1 pts available").arg(balance);
  // The worth is that of the redeemable points, not of the whole balance: 120 points at 0.50 on a
  // bill of 40.00 allow 4000 / 50 = 80, so the line offers 40.00.
  if (redeemable >= 1) line += QStringLiteral(" • worth ") + money.format(pointValue.times(redeemable).rupees(), true);
  text_->setText(line);
  button_->setText(QStringLiteral("Redeem"));
  button_->setVisible(redeemable >= 1);
}

// One provider per customer id. AutoDispose makes a row opened later read the stored customer
// again instead of reusing an old balance.
const ProviderFamily<std::int64_t, FutureProvider<std::optional<Customer>>> freshCustomerProvider{
    "freshCustomerProvider",
    [](Ref& ref, const std::int64_t& id) { return ref.watch(customerRepositoryProvider)->getById(id); },
    Disposal::AutoDispose};

}  // namespace morvado
