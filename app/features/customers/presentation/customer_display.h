// How the customer screens write a customer: the initials of the avatar and
// amounts grouped the Indian way.
//
//   customerInitials("Asha  devi");                          // "A"
//   indianGroupedAmount(Money::fromPaise(123456750));        // "12,34,567.5"
#pragma once

#include "domain/money.h"

#include <QString>

namespace morvado {

// The first character of each of the first two parts of the trimmed name split
// at single spaces, upper-cased; an empty part gives nothing.
QString customerInitials(const QString& name);

// Groups of three below the thousands and of two above, at most two decimals,
// no trailing zeros, no point for a whole amount.
QString indianGroupedAmount(Money amount);

}  // namespace morvado
