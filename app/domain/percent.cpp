/*
 * Turns a percentage held as a double into basis points: 2.5 becomes 250, 120 becomes 10000.
 */
#include "domain/percent.h"

#include <algorithm>
#include <cmath>

namespace morvado {

Percent Percent::clampedFromDouble(double percent) {
  // std::clamp would let not a number through to the integer cast, which is undefined for it.
  if (std::isnan(percent)) return Percent();
  return Percent(static_cast<std::int64_t>(std::round(std::clamp(percent, 0.0, 100.0) * 100)));
}

}  // namespace morvado
