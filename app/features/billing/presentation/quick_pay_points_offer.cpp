/*
 * Offers a tagged customer's loyalty points against the bill and turns the answer into goOn or
 * stop. pointsToOffer works out the amount, offerDialog asks, and offerPointsRedemption ties them
 * together and applies the points to the cart. Whenever there is nothing to offer the answer is
 * goOn, so a missing customer or an empty balance never blocks a sale.
 */
#include "features/billing/presentation/quick_pay_points_offer.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/customers/data/customer_repository.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/loyalty_settings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

// Kept apart from Rejected (0) and Accepted (1), because "Not now" goes on without points while
// "Cancel" or closing the dialog stops the payment.
constexpr int kNotNow = 2;

// Returns the dialog unopened. It frees itself on closing, so the caller must not touch it after
// the answer. The text names both the full balance and the points on offer, which can be fewer.
QDialog* offerDialog(QWidget* host, const Customer& customer, std::int64_t points, const QString& worth) {
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("pointsOffer"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(QStringLiteral("Redeem loyalty points?"), dialog);
  setTextStyle(title, TextStyle::titleLarge);
  auto* text = new QLabel(customer.name + QStringLiteral(" has ") + QString::number(customer.loyaltyPoints) +
                              QStringLiteral(" points.\nRedeem ") + QString::number(points) +
                              QStringLiteral(" points for ") + worth + QStringLiteral(" off?"),
                          dialog);
  text->setObjectName(QStringLiteral("offerText"));
  text->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto* notNow = new QPushButton(QStringLiteral("Not now"), dialog);
  auto* redeem = new QPushButton(QStringLiteral("Redeem"), dialog);
  cancel->setObjectName(QStringLiteral("cancel"));
  notNow->setObjectName(QStringLiteral("notNow"));
  redeem->setObjectName(QStringLiteral("redeem"));
  setButtonKind(cancel, ButtonKind::text);
  setButtonKind(notNow, ButtonKind::outlined);
  setButtonKind(redeem, ButtonKind::filled);
  for (QPushButton* button : {cancel, notNow, redeem}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(notNow, &QPushButton::clicked, dialog, [dialog] { dialog->done(kNotNow); });
  QObject::connect(redeem, &QPushButton::clicked, dialog, &QDialog::accept);
  // Focus starts on "Redeem"; without it, the first button added, "Cancel", would come first for
  // the keyboard.
  redeem->setFocus();
  return dialog;
}

}  // namespace

std::int64_t pointsToOffer(std::int64_t customerPoints, Money pointValue, Money billTotal) {
  // The zero check also protects the division below. A negative total would otherwise give
  // negative points.
  if (customerPoints <= 0 || pointValue.isNegative() || pointValue.isZero() || billTotal.isNegative()) return 0;
  // Whole division rounds down, so the points are never worth more than the bill. With 500 points
  // at 50 paise and a bill of 12030 paise, 12030 / 50 gives 240, and 240 points take off 12000
  // paise. With 100 points the balance is the limit and 100 are offered.
  return std::min(customerPoints, billTotal.paise() / pointValue.paise());
}

Task<PointsOffer> offerPointsRedemption(QWidget* host, ProviderContainer& container) {
  // Held as a copy, so its id stays usable whatever is tagged later.
  const std::optional<Customer> tagged = container.read(selectedBillingCustomerProvider);
  if (!container.read(loyaltyEnabledProvider) || !tagged ||
      container.read(billingControllerProvider).pointsRedeemed >= 1) {
    co_return PointsOffer::goOn;
  }
  QPointer<QWidget> screen = host;
  // The balance comes from a new read by id, not from the tagged copy, which may be older than the
  // customer's last bill.
  const std::optional<Customer> customer = co_await container.read(customerRepositoryProvider)->getById(tagged->id);
  const double pointValue = container.read(loyaltyPointValueProvider);
  const Money pointWorth = Money::clampedFromRupees(pointValue);
  if (!customer) co_return PointsOffer::goOn;
  // Read after the wait, so the total is that of the cart as it stands now.
  const BillingState& cart = container.read(billingControllerProvider);
  const std::int64_t points =
      pointsToOffer(customer->loyaltyPoints, pointWorth, cart.total());
  if (points <= 0 || !screen) co_return PointsOffer::goOn;

  // The worth is computed in Money from the offered points, so the sum shown uses the same point
  // value as the limit.
  const QString worth = container.read(currencyFormatterProvider).format(pointWorth.times(points).rupees(), true);
  const int answer = co_await awaitDialog(offerDialog(screen, *customer, points, worth));
  if (answer == kNotNow) co_return PointsOffer::goOn;
  // Covers "Cancel" as well as a dialog closed without a choice.
  if (answer != QDialog::Accepted) co_return PointsOffer::stop;
  // Done before returning goOn, so quickPay finds the points already on the cart when it reads the
  // total and checks out.
  container.notifier(billingControllerProvider)->redeemPoints(points, pointValue);
  co_return PointsOffer::goOn;
}

}  // namespace morvado
