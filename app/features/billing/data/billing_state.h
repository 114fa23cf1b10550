// BillingState: a cart, its lines and bill discount, and the one pricing of a
// cart. A change builds a new state (copyWith) that replaces the old one as a
// whole; BillingState{} is the empty cart.
//
//   BillingState cart{.items = lines, .discount = 50};
//   cart.total();       // to pay: lines with their tax, less the bill discount
//   cart.taxAmount();   // the line taxes, lowered in proportion to the bill discount
#pragma once

#include "features/billing/data/cart_item.h"
#include "domain/order_type.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct BillingState {
  std::vector<CartItem> items;  // in the order first added
  // The bill discount as an amount, points discount included; the getters clamp it.
  double discount = 0;
  bool isProcessing = false;                      // a checkout is running
  std::optional<std::int64_t> activeQuotationId;  // the estimate this bill comes from
  std::optional<OrderType> orderType;
  std::int64_t pointsRedeemed = 0;
  double pointsDiscount = 0;  // the money value of pointsRedeemed, already in discount

  struct Changes {
    std::optional<std::vector<CartItem>> items;
    std::optional<double> discount;
    std::optional<bool> isProcessing;
    std::optional<OrderType> orderType;
    bool clearOrderType = false;  // wins over orderType
    std::optional<std::int64_t> pointsRedeemed;
    std::optional<double> pointsDiscount;
  };
  // The estimate id always carries over.
  BillingState copyWith(Changes changes) const;

  // Every amount is rounded to the cent.
  double itemsTotal() const;       // line totals, tax included, before the bill discount
  double appliedDiscount() const;  // the bill discount within 0..itemsTotal
  double itemDiscountsTotal() const;
  double taxAmount() const;
  double totalDiscount() const;  // line and bill discounts, less what the bill discount took off the tax
  double subtotal() const;       // before tax and before every discount
  double total() const;          // the grand total to pay
  double totalQuantity() const;  // not rounded
  std::int64_t totalQuantityRounded() const;
};

}  // namespace morvado
