#include "core/utils/money.h"

#include <cmath>

namespace morvado {

double roundMoney(double amount) {
  if (!std::isfinite(amount)) return 0;
  const double nudged = amount + std::copysign(1e-7, amount);
  const double rounded = std::round(nudged * 100) / 100;  // std::round: half away from zero
  return rounded == 0 ? 0.0 : rounded;                    // no negative zero
}

}  // namespace morvado
