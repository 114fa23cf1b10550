// roundMoney: the one rounding of amounts that are stored or shown. Two
// decimals, half away from zero, after a nudge of 1e-7 cents towards the sign
// so that sums like 1.005 (stored as 1.00499…) land where a person expects.
//
//   double total = roundMoney(price * quantity);   // 2.675 -> 2.68, -2.675 -> -2.68
//
// NaN and infinities become 0.
#pragma once

namespace morvado {

double roundMoney(double amount);

}  // namespace morvado
