#include "domain/unrounded_amount.h"

namespace morvado {

namespace {

// A ten-millionth of a paisa towards the sign, as money's rounding nudges.
constexpr __int128 kNudge = UnroundedAmount::kPartsPerPaisa / 10'000'000;

}  // namespace

UnroundedAmount UnroundedAmount::ofRatio(Money amount, __int128 numerator, __int128 denominator) {
  __int128 dividend = static_cast<__int128>(amount.paise()) * numerator;
  const bool negative = (dividend < 0) != (denominator < 0);
  if (dividend < 0) dividend = -dividend;
  if (denominator < 0) denominator = -denominator;
  // Long division, five decimals at a time, so no step leaves 128 bits whatever the denominator.
  __int128 parts = dividend / denominator;
  __int128 rest = dividend % denominator;
  for (int step = 0; step < 3; ++step) {
    rest *= 100'000;
    parts = parts * 100'000 + rest / denominator;
    rest %= denominator;
  }
  if (2 * rest >= denominator) ++parts;
  return UnroundedAmount(negative ? -parts : parts);
}

Money UnroundedAmount::rounded() const {
  return Money::fromPaise(roundedQuotient(parts_ + (parts_ < 0 ? -kNudge : kNudge), kPartsPerPaisa));
}

Money UnroundedAmount::halfRounded() const {
  return Money::fromPaise(roundedQuotient(parts_ + (parts_ < 0 ? -2 * kNudge : 2 * kNudge), 2 * kPartsPerPaisa));
}

}  // namespace morvado
