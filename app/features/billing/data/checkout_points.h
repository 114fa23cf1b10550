// The loyalty points a bill earns.
#pragma once

#include "domain/money.h"

#include <cstdint>

namespace morvado {

// Whole points for `amount`, one per `spendPerPoint` spent; none with loyalty
// off or when either is not above 0.
std::int64_t pointsEarnedFor(Money amount, bool loyaltyEnabled, Money spendPerPoint);

}  // namespace morvado
