/*
 * Counts whole points by integer division in paise: 25000 paise at 10000 per point earn 2.
 */
#include "features/billing/data/checkout_points.h"

namespace morvado {

std::int64_t pointsEarnedFor(Money amount, bool loyaltyEnabled, Money spendPerPoint) {
  if (!loyaltyEnabled || spendPerPoint.isNegative() || spendPerPoint.isZero() || amount.isNegative()) return 0;
  return amount.paise() / spendPerPoint.paise();
}

}  // namespace morvado
