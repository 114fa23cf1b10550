#include "core/utils/money.h"

#include <cmath>

namespace morvado {

double roundMoney(double amount) {
  if (!std::isfinite(amount)) return 0;
  // The nudge goes on the cents, after scaling: 1.0049999 stays 1.00.
  const double cents = amount * 100 + (amount < 0 ? -1e-7 : 1e-7);
  const double rounded = std::round(cents) / 100;  // std::round: half away from zero
  return rounded == 0 ? 0.0 : rounded;             // no negative zero
}

}  // namespace morvado
