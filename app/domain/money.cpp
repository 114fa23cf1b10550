/*
 * Turns rupee doubles and decimal text into whole paise, and scales, prints and shares them out.
 * Both fromRupees and clampedFromRupees go through tryFromRupees, which holds the range check, and
 * differ in what they do when it gives none. Ratios end in the 128-bit roundedQuotient; the
 * allocation instead rounds down and hands out the rest itself.
 */
#include "domain/money.h"

#include "domain/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

namespace morvado {

Money Money::fromRupees(double rupees) {
  std::optional<Money> money = tryFromRupees(rupees);
  if (!money) throw std::domain_error("amount out of range");
  return *money;
}

Money Money::clampedFromRupees(double rupees) {
  // Taken out first: tryFromRupees gives none for not a number too, and the sign test below would
  // then turn it into kMaxPaise.
  if (std::isnan(rupees)) return Money();
  if (std::optional<Money> money = tryFromRupees(rupees)) return *money;
  return Money(rupees < 0 ? -kMaxPaise : kMaxPaise);
}

std::optional<Money> Money::tryFromRupees(double rupees) {
  if (!std::isfinite(rupees)) return std::nullopt;
  // The nudge goes on the paise, after scaling, so 1.005 (1.00499... in binary) lands on 1.01 as a person expects.
  const double paise = rupees * 100 + (rupees < 0 ? -1e-7 : 1e-7);
  // Checked before the cast, because converting a double outside the 64-bit range to an integer is
  // undefined.
  if (std::fabs(paise) > static_cast<double>(kMaxPaise)) return std::nullopt;
  return Money(static_cast<std::int64_t>(std::round(paise)));
}

std::optional<Money> Money::parse(std::string_view text) {
  const std::optional<std::int64_t> paise = parseScaledDecimal(text, 2, kMaxPaise);
  if (!paise) return std::nullopt;
  return Money(*paise);
}

std::string Money::decimalText() const {
  // Negated as unsigned, so even the smallest 64-bit value has a magnitude. For -5 it is 5,
  // written 0.05 with the sign put in front.
  const std::uint64_t magnitude = paise_ < 0 ? -static_cast<std::uint64_t>(paise_) : paise_;
  std::string text = std::to_string(magnitude / 100);
  const unsigned cents = magnitude % 100;
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return paise_ < 0 ? "-" + text : text;
}

Money Money::timesRatio(std::int64_t numerator, std::int64_t denominator) const {
  return Money(roundedQuotient(paise_, numerator, denominator));
}

std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t multiplier, std::int64_t denominator) {
  return roundedQuotient(static_cast<__int128>(numerator) * multiplier, static_cast<__int128>(denominator));
}

std::int64_t roundedQuotient(__int128 numerator, __int128 denominator) {
  if (denominator == 0) throw std::domain_error("division by zero");
  __int128 quotient = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  const __int128 twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
  const __int128 divisor = denominator < 0 ? -denominator : denominator;
  // Division truncates toward zero, so a remainder of at least half the divisor moves the quotient
  // one further out: -5 / 2 gives -2 and remainder -1, twice 1 reaches 2, and the result is -3.
  // The sign comes from the operands because the quotient may be 0, as in -1 / 2.
  if (twiceRemainder >= divisor) quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
  if (quotient > INT64_MAX || quotient < INT64_MIN) throw std::domain_error("amount out of range");
  return static_cast<std::int64_t>(quotient);
}

std::vector<Money> allocateByLargestRemainder(Money total, std::span<const std::int64_t> weights) {
  std::vector<Money> shares(weights.size());
  if (weights.empty()) return shares;
  std::vector<std::int64_t> used(weights.size());
  __int128 weightSum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    used[i] = weights[i] > 0 ? weights[i] : 0;
    weightSum += used[i];
  }
  if (weightSum == 0) {
    // Equal weights of 1 give the even split and keep the divisor below above 0.
    std::fill(used.begin(), used.end(), 1);
    weightSum = static_cast<__int128>(used.size());
  }
  const bool negative = total.isNegative();
  // The sharing works on the magnitude, so every share rounds toward zero and the rest is never
  // negative; the sign returns at the end.
  const __int128 amount = negative ? -static_cast<__int128>(total.paise()) : total.paise();
  std::vector<__int128> remainders(weights.size());
  __int128 given = 0;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const __int128 product = amount * used[i];
    const __int128 share = product / weightSum;
    remainders[i] = product % weightSum;
    shares[i] = Money::fromPaise(static_cast<std::int64_t>(share));
    given += share;
  }
  std::vector<std::size_t> order(used.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so that equal remainders stay in part order: 100 paise over weights 1, 1, 1 give 33
  // each with remainder 1, and the first part gets the last paisa.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  // The paise left are fewer than the parts with a remainder, so a part of weight 0 beside
  // positive ones gets none.
  for (std::size_t k = 0; given < amount; ++k, ++given) {
    const std::size_t i = order[k % order.size()];
    shares[i] += Money::fromPaise(1);
  }
  if (negative) {
    for (Money& share : shares) share = -share;
  }
  return shares;
}

std::vector<Money> allocateByLargestRemainder(Money total, std::span<const Money> weights) {
  std::vector<std::int64_t> paise;
  paise.reserve(weights.size());
  for (Money weight : weights) paise.push_back(weight.paise());
  return allocateByLargestRemainder(total, paise);
}

}  // namespace morvado
