/*
 * Copies a cart line with a changed item or quantity, and turns its stored doubles into the
 * bounded values that lineAmounts prices.
 */
#include "features/billing/data/cart_item.h"

#include "domain/amount_checks.h"

namespace morvado {

CartItem CartItem::copyWith(Changes changes) const {
  return CartItem{
      .item = changes.item ? std::move(*changes.item) : item,
      .quantity = changes.quantity.value_or(quantity),
      .priceIncludesTax = priceIncludesTax,
      .modifiers = modifiers,
      .presetQuantity = presetQuantity,
  };
}

// The discount, total and tax getters all price the line through here, so they work from the same
// clamped values.
LinePricing CartItem::pricing() const {
  return {.unitPrice = clampedUnitPrice(item.price),
          .quantity = Quantity::clampedFromDouble(quantity),
          .discountPerUnit = clampedUnitPrice(item.discountAmount),
          .discountPercent = Percent::clampedFromDouble(item.discountPercent),
          .taxRate = Percent::clampedFromDouble(item.taxPercent),
          .priceIncludesTax = priceIncludesTax};
}

SellUnit CartItem::sellUnit() const { return sellUnitFromStorage(item.sellUnit); }

}  // namespace morvado
