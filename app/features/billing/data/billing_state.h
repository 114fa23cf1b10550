// BillingState: a cart, its lines and bill discount, and the one pricing of a
// cart, in paise. A change builds a new state (copyWith) that replaces the old
// one as a whole; BillingState{} is the empty cart.
//
//   BillingState cart{.items = lines, .discount = Money::fromPaise(5000)};
//   cart.total();       // to pay: lines with their tax, less the bill discount
//   cart.taxAmount();   // the line taxes, lowered in proportion to the bill discount
//   cart.lineParts();   // each line's part of both, adding up to them exactly
#pragma once

#include "features/billing/data/cart_item.h"
#include "domain/bill_line_parts.h"
#include "domain/money.h"
#include "domain/order_type.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// A cart's amounts, worked out together in one pass over its lines.
struct CartTotals {
  Money itemsTotal;       // line totals, tax included, before the bill discount
  Money appliedDiscount;  // the bill discount within 0..itemsTotal
  Money itemDiscountsTotal;
  Money lineTaxes;    // the lines' taxes before the bill discount
  Money taxAmount;    // lowered in proportion to the bill discount
  Money totalDiscount;  // line and bill discounts, less what the bill discount took off the tax
  Money subtotal;       // before tax and before every discount
  Money total;          // the grand total to pay
};

struct BillingState {
  std::vector<CartItem> items;  // in the order first added
  // The bill discount as an amount, points discount included; the getters clamp it.
  Money discount;
  bool isProcessing = false;                      // a checkout is running
  std::optional<std::int64_t> activeQuotationId;  // the estimate this bill comes from
  std::optional<OrderType> orderType;
  std::int64_t pointsRedeemed = 0;
  Money pointsDiscount;  // the money value of pointsRedeemed, already in discount

  struct Changes {
    std::optional<std::vector<CartItem>> items;
    std::optional<Money> discount;
    std::optional<bool> isProcessing;
    std::optional<OrderType> orderType;
    bool clearOrderType = false;  // wins over orderType
    std::optional<std::int64_t> pointsRedeemed;
    std::optional<Money> pointsDiscount;
  };
  // The estimate id always carries over.
  BillingState copyWith(Changes changes) const;

  CartTotals totals() const;
  Money itemsTotal() const { return totals().itemsTotal; }
  Money appliedDiscount() const { return totals().appliedDiscount; }
  Money itemDiscountsTotal() const { return totals().itemDiscountsTotal; }
  Money taxAmount() const { return totals().taxAmount; }
  Money totalDiscount() const { return totals().totalDiscount; }
  Money subtotal() const { return totals().subtotal; }
  Money total() const { return totals().total; }
  // Each line's part of total() and taxAmount(), in cart order: the bill discount spread over the lines.
  std::vector<LineCharge> lineParts() const;
  double totalQuantity() const;  // not rounded
  std::int64_t totalQuantityRounded() const;
};

}  // namespace morvado
