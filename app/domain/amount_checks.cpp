/*
 * Checks typed or computed amounts before they are used. Each fault function tests for a finite
 * number first, then the range, then the decimals, and returns the sentence for the first test
 * that fails. clampedUnitPrice instead forces a price into range.
 */
#include "domain/amount_checks.h"

#include "domain/decimal_text.h"
#include "domain/quantity.h"

#include <cmath>

namespace morvado {

namespace {

QString sentence(const QString& what, const char* rest) { return what + QString::fromLatin1(rest); }

}  // namespace

Money clampedUnitPrice(double rupees) {
  return clamp(Money::clampedFromRupees(rupees), -kMaxUnitPrice, kMaxUnitPrice);
}

std::optional<QString> priceFault(double price, const QString& what) {
  // NaN compares false with both bounds, so without this test it would pass them and be reported
  // as having too many decimals.
  if (!std::isfinite(price)) return sentence(what, " is not a number");
  if (price < 0) return sentence(what, " cannot be below zero");
  if (price > kMaxUnitPrice.rupees()) return sentence(what, " cannot be more than 99,999,999.99");
  if (!hasAtMostDecimals(price, 2)) return sentence(what, " can have at most two decimals");
  return std::nullopt;
}

std::optional<QString> quantityFault(double quantity, const QString& what) {
  if (!std::isfinite(quantity)) return sentence(what, " is not a number");
  if (!(quantity > 0)) return sentence(what, " must be above zero");
  // Thousandths divided by thousandths per unit gives the limit in whole units, to match the
  // quantity.
  if (quantity > static_cast<double>(Quantity::kMaxThousandths / Quantity::kPerUnit)) {
    return sentence(what, " cannot be more than 100,000");
  }
  if (!hasAtMostDecimals(quantity, 3)) return sentence(what, " can have at most three decimals");
  return std::nullopt;
}

std::optional<QString> percentFault(double percent, const QString& what) {
  if (!std::isfinite(percent)) return sentence(what, " is not a number");
  if (percent < 0 || percent > 100) return sentence(what, " must be between 0 and 100");
  if (!hasAtMostDecimals(percent, 2)) return sentence(what, " can have at most two decimals");
  return std::nullopt;
}

}  // namespace morvado
