/*
 * Makes a Quantity from a double or from decimal text, within kMaxThousandths. A double is
 * rounded, so 1.2346 becomes 1235, while parse gives none wherever parseScaledDecimal does.
 */
#include "domain/quantity.h"

#include "domain/decimal_text.h"

#include <cmath>

namespace morvado {

std::optional<Quantity> Quantity::fromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double scaled = std::round(value * kPerUnit);
  // Tested after rounding and before the cast, so 100000.0004 still fits and the integer
  // conversion stays in range.
  if (std::fabs(scaled) > static_cast<double>(kMaxThousandths)) return std::nullopt;
  return Quantity(static_cast<std::int64_t>(scaled));
}

Quantity Quantity::clampedFromDouble(double value) {
  // Without this, not a number would come out as kMaxThousandths, since value < 0 is false for it.
  if (std::isnan(value)) return Quantity();
  if (std::optional<Quantity> quantity = fromDouble(value)) return *quantity;
  return Quantity(value < 0 ? -kMaxThousandths : kMaxThousandths);
}

std::optional<Quantity> Quantity::parse(std::string_view text) {
  const std::optional<std::int64_t> scaled = parseScaledDecimal(text, 3, kMaxThousandths);
  if (!scaled) return std::nullopt;
  return Quantity(*scaled);
}

bool Quantity::hasAtMostThreeDecimals(double value) { return hasAtMostDecimals(value, 3); }

}  // namespace morvado
