// Money: an amount in whole paise (hundredths of the shop's currency unit). Every sum of the register is made in
// it: line totals, tax splits, discounts, refunds, points, report totals. The schema's REAL rupee columns are
// written from it exactly (`rupees()`) and read back into it by rounding to the paisa (`fromRupees`).
//
//   Money price = Money::fromRupees(item.price);
//   Money gross = price.timesRatio(quantityThousandths, 1000);      // price x 0.5 kg, rounded once
//   Money tax = gross.timesRatio(rateBasisPoints, 10000);             // 5 % = 500 basis points
//   std::vector<Money> shares = allocateByLargestRemainder(discount, lineTotals);
//
// One rounding rule everywhere: to the nearest paisa, halves away from zero.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvado {

class Money {
 public:
  // The largest amount the register handles either way: ten lakh crore (10^13) rupees. Anything bigger is a
  // typing or scanning mistake, and staying this far inside 64 bits keeps every product of the arithmetic exact.
  static constexpr std::int64_t kMaxPaise = 1'000'000'000'000'000;

  constexpr Money() = default;
  static constexpr Money fromPaise(std::int64_t paise) { return Money(paise); }
  // A rupee value (a stored REAL column, a JSON number) to the nearest paisa, as the register has always rounded:
  // 1.005 (held as 1.00499...) is 1.01. Not finite or beyond kMaxPaise: std::domain_error.
  static Money fromRupees(double rupees);
  // The same, with none where fromRupees throws: for values from outside that are checked, not trusted.
  static std::optional<Money> tryFromRupees(double rupees);
  // The same, held to kMaxPaise either way and 0 for not a number: for pricing what is checked later.
  static Money clampedFromRupees(double rupees);
  // Exact decimal text as a person or a file writes it: "12", "12.5", "-0.05", "1250.00". Digits, one optional
  // '-' in front, at most one '.', at most two decimals, within kMaxPaise; anything else is none.
  static std::optional<Money> parse(std::string_view text);

  constexpr std::int64_t paise() const { return paise_; }
  // Exact for every stored amount: paise / 100 in a double is the nearest double to the decimal value.
  double rupees() const { return static_cast<double>(paise_) / 100.0; }
  // "1234.50", "-0.05": two decimals, no grouping, no currency; for files and JSON that must be exact.
  std::string decimalText() const;

  constexpr bool isZero() const { return paise_ == 0; }
  constexpr bool isNegative() const { return paise_ < 0; }

  // this x numerator / denominator, rounded once: a price times a quantity in thousandths, a tax at a rate in
  // basis points, a share of a discount. The denominator must not be 0 (std::domain_error).
  Money timesRatio(std::int64_t numerator, std::int64_t denominator) const;
  Money times(std::int64_t count) const { return fromPaise(paise_ * count); }

  constexpr Money operator-() const { return Money(-paise_); }
  constexpr Money operator+(Money other) const { return Money(paise_ + other.paise_); }
  constexpr Money operator-(Money other) const { return Money(paise_ - other.paise_); }
  constexpr Money& operator+=(Money other) { paise_ += other.paise_; return *this; }
  constexpr Money& operator-=(Money other) { paise_ -= other.paise_; return *this; }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t paise) : paise_(paise) {}
  std::int64_t paise_ = 0;
};

constexpr Money min(Money a, Money b) { return a < b ? a : b; }
constexpr Money max(Money a, Money b) { return a < b ? b : a; }
constexpr Money clamp(Money value, Money low, Money high) { return value < low ? low : (high < value ? high : value); }

// numerator x multiplier / denominator to the nearest integer, halves away from zero; exact for any 64-bit
// operands whose quotient fits (else std::domain_error). The one rounding of the domain layer; Money::timesRatio
// and the prices of lines are built on it.
std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t multiplier, std::int64_t denominator);
std::int64_t roundedQuotient(__int128 numerator, __int128 denominator);

// Splits `total` over parts in proportion to `weights`, so that the shares add up to `total` exactly: each share
// is rounded down, then the paise left over go one each to the parts with the largest remainders (ties to the
// earlier part). Weights of 0 get 0 unless all are 0, when the split is even. Negative weights count as 0.
std::vector<Money> allocateByLargestRemainder(Money total, std::span<const std::int64_t> weights);
std::vector<Money> allocateByLargestRemainder(Money total, std::span<const Money> weights);

}  // namespace morvado
