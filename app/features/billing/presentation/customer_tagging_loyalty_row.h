// The loyalty line under the checkout's contact: the tagged customer's points
// and what they are worth on this bill, with "Redeem"; while points are being
// redeemed, how many and for how much, with "Undo". It reads a fresh copy of
// the customer, so points earned on an earlier bill of this run are counted.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/providers/future_provider.h"
#include "core/providers/provider_family.h"
#include "features/customers/data/customer_repository.h"
#endif

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/billing/data/billing_state.h"

#include <QFrame>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace morvado {

#ifndef Q_MOC_RUN
// The customer as stored now; goes once nothing shows it.
extern const ProviderFamily<std::int64_t, FutureProvider<std::optional<Customer>>> freshCustomerProvider;
#endif

// The whole points that can be taken off this bill: no more than the balance
// and than the bill before any points; none when a point is worth nothing.
std::int64_t redeemablePoints(const BillingState& cart, std::int64_t balance, Money pointValue);

class LoyaltyRedeemRow : public QFrame {
  Q_OBJECT

 public:
  LoyaltyRedeemRow(ProviderContainer& container, std::int64_t customerId, QWidget* parent = nullptr);

  QString text() const;
  // "Redeem", "Undo" or empty when no button shows.
  QString buttonText() const;
  void pressButton();

 private:
  void refresh();

  ProviderContainer& container_;
  std::int64_t customerId_;
  QLabel* text_;
  QPushButton* button_;
  Subscription fresh_;
};

}  // namespace morvado
