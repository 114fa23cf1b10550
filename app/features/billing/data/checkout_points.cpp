#include "features/billing/data/checkout_points.h"

#include <cmath>

namespace morvado {

namespace {

// Amounts are whole cents: 0.30 at 0.10 a point is 3 points, not the 2.999… of the division.
constexpr double kDivisionSlack = 1e-9;

}  // namespace

std::int64_t pointsEarnedFor(double amount, bool loyaltyEnabled, double spendPerPoint) {
  if (!loyaltyEnabled || !(spendPerPoint > 0) || !(amount > 0) || !std::isfinite(amount / spendPerPoint)) return 0;
  return static_cast<std::int64_t>(std::floor(amount / spendPerPoint + kDivisionSlack));
}

}  // namespace morvado
