#include "features/billing/data/billing_state.h"

#include <cmath>

namespace morvado {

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

// One pass over the lines, then the cart's amounts in this order: the bill
// discount lowers the tax in proportion to the share of the bill it removes.
CartTotals BillingState::totals() const {
  CartTotals totals;
  for (const CartItem& line : items) {
    const LineAmounts amounts = line.amounts();
    totals.itemsTotal += amounts.total;
    totals.lineTaxes += amounts.tax;
    totals.itemDiscountsTotal += amounts.discount;
  }
  // A cart of returned lines can total below 0; no bill discount applies then.
  totals.appliedDiscount = clamp(discount, Money(), max(totals.itemsTotal, Money()));
  totals.total = totals.itemsTotal - totals.appliedDiscount;
  totals.taxAmount = totals.itemsTotal.isNegative() || totals.itemsTotal.isZero()
                         ? totals.lineTaxes
                         : totals.lineTaxes.timesRatio(totals.total.paise(), totals.itemsTotal.paise());
  totals.totalDiscount = totals.itemDiscountsTotal + totals.appliedDiscount - (totals.lineTaxes - totals.taxAmount);
  totals.subtotal = totals.total - totals.taxAmount + totals.totalDiscount;
  return totals;
}

std::vector<LineCharge> BillingState::lineParts() const {
  std::vector<LineCharge> lines;
  lines.reserve(items.size());
  for (const CartItem& line : items) {
    const LineAmounts amounts = line.amounts();
    lines.push_back({.total = amounts.total, .tax = amounts.tax});
  }
  const CartTotals all = totals();
  return linePartsOfBill(lines, all.total, all.taxAmount);
}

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
