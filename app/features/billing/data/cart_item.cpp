#include "features/billing/data/cart_item.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvado {

// The formulas below are evaluated in exactly this order: totals are stored
// and compared to the cent, so a regrouped sum could differ.

CartItem CartItem::copyWith(Changes changes) const {
  return CartItem{
      .item = changes.item ? std::move(*changes.item) : item,
      .quantity = changes.quantity.value_or(quantity),
      .priceIncludesTax = priceIncludesTax,
      .modifiers = modifiers,
      .presetQuantity = presetQuantity,
  };
}

double CartItem::itemDiscount() const {
  const double gross = item.price * quantity;
  const double raw = item.discountAmount > 0 ? item.discountAmount * quantity
                                             : gross * (std::clamp(item.discountPercent, 0.0, 100.0) / 100);
  return roundMoney(std::min(std::max(raw, 0.0), std::fabs(gross)));
}

double CartItem::grossAfterItemDiscount() const { return item.price * quantity - itemDiscount(); }

double CartItem::total() const {
  double amount = item.price * quantity - itemDiscount();
  if (!priceIncludesTax && item.taxPercent > 0) amount = amount + amount * item.taxPercent / 100;
  return roundMoney(amount);
}

double CartItem::itemTax() const {
  if (!(item.taxPercent > 0)) return 0;
  if (priceIncludesTax) {
    const double inclusive = total();
    return roundMoney(inclusive - inclusive * 100 / (item.taxPercent + 100));
  }
  return roundMoney((item.price * quantity - itemDiscount()) * item.taxPercent / 100);
}

SellUnit CartItem::sellUnit() const { return sellUnitFromStorage(item.sellUnit); }

}  // namespace morvado
