// An amount added up without rounding, a fraction of a paisa: a line's value in the GST return scaled to its bill's
// total and the taxable value and tax inside it, or a return's part of a line's tax. It is kept to 10^-15 of a
// paisa, far finer than any sum can drift, and a figure made of such amounts is rounded once, to the paisa, as
// money rounds.
//
//   UnroundedAmount taxable = UnroundedAmount::ofRatio(lineTotal, billTotal.paise(), linesSum.paise());
//   Money shown = (taxable + other).rounded();
#pragma once

#include "domain/money.h"

namespace morvado {

class UnroundedAmount {
 public:
  static constexpr __int128 kPartsPerPaisa = 1'000'000'000'000'000;

  constexpr UnroundedAmount() = default;
  static constexpr UnroundedAmount of(Money amount) { return UnroundedAmount(amount.paise() * kPartsPerPaisa); }
  // amount x numerator / denominator, to the nearest part; the denominator must be above 0.
  static UnroundedAmount ofRatio(Money amount, __int128 numerator, __int128 denominator);

  // To the paisa, halves away from zero, with the nudge of money's rounding (a ten-millionth of a paisa towards
  // the sign), so an exact half that a sum of fractions lands a part below still rounds as a half.
  Money rounded() const;
  // Half of it, rounded once: what CGST and SGST each take of a tax within the state.
  Money halfRounded() const;

  constexpr UnroundedAmount operator-() const { return UnroundedAmount(-parts_); }
  constexpr UnroundedAmount operator+(UnroundedAmount other) const { return UnroundedAmount(parts_ + other.parts_); }
  constexpr UnroundedAmount operator-(UnroundedAmount other) const { return UnroundedAmount(parts_ - other.parts_); }
  constexpr UnroundedAmount& operator+=(UnroundedAmount other) { parts_ += other.parts_; return *this; }
  constexpr UnroundedAmount& operator-=(UnroundedAmount other) { parts_ -= other.parts_; return *this; }
  constexpr bool operator==(const UnroundedAmount&) const = default;

 private:
  constexpr explicit UnroundedAmount(__int128 parts) : parts_(parts) {}
  __int128 parts_ = 0;
};

}  // namespace morvado
