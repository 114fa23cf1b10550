#include "domain/line_amounts.h"

namespace morvado {

namespace {

// Amounts below are in thousandths of a paisa (paise x quantity in thousandths): exact until the one rounding.
constexpr __int128 kMilli = Quantity::kPerUnit;
constexpr __int128 kWhole = Percent::kWhole;

struct DiscountedGross {
  Money discount;
  __int128 net = 0;  // gross less the discount, in thousandths of a paisa
};

DiscountedGross discountedGross(const LinePricing& line) {
  const __int128 gross = static_cast<__int128>(line.unitPrice.paise()) * line.quantity.thousandths();
  const __int128 magnitude = gross < 0 ? -gross : gross;
  Money discount;
  if (line.discountPerUnit.isNegative() || line.discountPerUnit.isZero()) {
    // A percentage of a negative gross would be below 0: no discount.
    if (gross > 0) discount = Money::fromPaise(roundedQuotient(gross * line.discountPercent.basisPoints(), kMilli * kWhole));
  } else {
    __int128 raw = static_cast<__int128>(line.discountPerUnit.paise()) * line.quantity.thousandths();
    raw = raw < 0 ? 0 : (raw > magnitude ? magnitude : raw);
    discount = Money::fromPaise(roundedQuotient(raw, kMilli));
  }
  // The discount rounds to the paisa, the gross may not: a whole discount of 0.075 is 0.08, and the line is free,
  // never below nothing.
  const __int128 net = gross - static_cast<__int128>(discount.paise()) * kMilli;
  return {.discount = discount, .net = gross >= 0 && net < 0 ? 0 : net};
}

Money taxOnTop(__int128 net, Percent rate) {
  return Money::fromPaise(roundedQuotient(net * rate.basisPoints(), kMilli * kWhole));
}

Money taxInside(Money total, Percent rate) {
  return Money::fromPaise(roundedQuotient(static_cast<__int128>(total.paise()) * rate.basisPoints(),
                                          kWhole + rate.basisPoints()));
}

}  // namespace

LineAmounts lineAmounts(const LinePricing& line) {
  const DiscountedGross priced = discountedGross(line);
  const bool taxOnItsOwn = !line.priceIncludesTax && line.taxRate.isPositive();
  const Money total = taxOnItsOwn
                          ? Money::fromPaise(roundedQuotient(priced.net * (kWhole + line.taxRate.basisPoints()), kMilli * kWhole))
                          : Money::fromPaise(roundedQuotient(priced.net, kMilli));
  Money tax;
  if (line.taxRate.isPositive()) tax = line.priceIncludesTax ? taxInside(total, line.taxRate) : taxOnTop(priced.net, line.taxRate);
  return {.discount = priced.discount, .total = total, .tax = tax};
}

Money storedLineTax(LinePricing pricing, Money storedTotal) {
  if (!pricing.taxRate.isPositive()) return Money();
  pricing.priceIncludesTax = false;
  const LineAmounts exclusive = lineAmounts(pricing);
  if (exclusive.total == storedTotal) return exclusive.tax;
  return taxInside(storedTotal, pricing.taxRate);
}

}  // namespace morvado
