#include "features/billing/data/billing_state.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

struct CartTotals {
  double itemsTotal = 0;
  double appliedDiscount = 0;
  double itemDiscountsTotal = 0;
  double taxAmount = 0;
  double totalDiscount = 0;
  double subtotal = 0;
  double total = 0;
};

// One pass over the lines, then the cart formulas in exactly this order (the
// grouping is binding: totals are stored and compared to the cent).
CartTotals totalsOf(const BillingState& cart) {
  double lineTotals = 0;
  double lineTaxes = 0;
  double lineDiscounts = 0;
  for (const CartItem& line : cart.items) {
    lineTotals += line.total();
    lineTaxes += line.itemTax();
    lineDiscounts += line.itemDiscount();
  }
  CartTotals totals;
  totals.itemsTotal = roundMoney(lineTotals);
  // A cart of returned lines can total below 0; no bill discount applies then.
  totals.appliedDiscount = roundMoney(std::clamp(cart.discount, 0.0, std::max(totals.itemsTotal, 0.0)));
  totals.total = roundMoney(totals.itemsTotal - totals.appliedDiscount);
  totals.taxAmount = totals.itemsTotal > 0
                         ? roundMoney(lineTaxes * (totals.itemsTotal - totals.appliedDiscount) / totals.itemsTotal)
                         : roundMoney(lineTaxes);
  totals.itemDiscountsTotal = roundMoney(lineDiscounts);
  totals.totalDiscount =
      roundMoney((totals.itemDiscountsTotal + totals.appliedDiscount) - (roundMoney(lineTaxes) - totals.taxAmount));
  totals.subtotal =
      roundMoney((roundMoney(totals.itemsTotal - totals.appliedDiscount) - totals.taxAmount) + totals.totalDiscount);
  return totals;
}

}  // namespace

BillingState BillingState::copyWith(Changes changes) const {
  return BillingState{
      .items = changes.items ? std::move(*changes.items) : items,
      .discount = changes.discount.value_or(discount),
      .isProcessing = changes.isProcessing.value_or(isProcessing),
      .activeQuotationId = activeQuotationId,
      .orderType = changes.clearOrderType ? std::nullopt
                   : changes.orderType    ? changes.orderType
                                          : orderType,
      .pointsRedeemed = changes.pointsRedeemed.value_or(pointsRedeemed),
      .pointsDiscount = changes.pointsDiscount.value_or(pointsDiscount),
  };
}

double BillingState::itemsTotal() const { return totalsOf(*this).itemsTotal; }
double BillingState::appliedDiscount() const { return totalsOf(*this).appliedDiscount; }
double BillingState::itemDiscountsTotal() const { return totalsOf(*this).itemDiscountsTotal; }
double BillingState::taxAmount() const { return totalsOf(*this).taxAmount; }
double BillingState::totalDiscount() const { return totalsOf(*this).totalDiscount; }
double BillingState::subtotal() const { return totalsOf(*this).subtotal; }
double BillingState::total() const { return totalsOf(*this).total; }

double BillingState::totalQuantity() const {
  double quantity = 0;
  for (const CartItem& line : items) quantity += line.quantity;
  return quantity;
}

std::int64_t BillingState::totalQuantityRounded() const {
  const double quantity = totalQuantity();
  // Half away from zero; a quantity that is no number shows as 0.
  return std::isfinite(quantity) && std::fabs(quantity) < 0x1p63 ? std::llround(quantity) : 0;
}

}  // namespace morvado
