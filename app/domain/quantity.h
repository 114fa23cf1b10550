// Quantity: an amount of goods in thousandths of its sell unit (0.5 kg is 500, 3 nos is 3000): the register
// keeps three decimals of a quantity, as Money keeps two of an amount. Cart lines hold their quantity as a
// double (a stored REAL column, a number in held-cart JSON); prices are worked out in Quantity.
//
//   Quantity half = Quantity::fromThousandths(500);
//   Money gross = price.timesRatio(half.thousandths(), Quantity::kPerUnit);
//   std::optional<Quantity> typed = Quantity::parse("1.25");
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvado {

class Quantity {
 public:
  static constexpr std::int64_t kPerUnit = 1000;
  // The most one line sells or returns: a hundred thousand of its unit. More is a typing or scanning mistake.
  static constexpr std::int64_t kMaxThousandths = 100'000 * kPerUnit;

  constexpr Quantity() = default;
  static constexpr Quantity fromThousandths(std::int64_t thousandths) { return Quantity(thousandths); }
  static constexpr Quantity units(std::int64_t count) { return Quantity(count * kPerUnit); }
  // To the nearest thousandth, halves away from zero; none when not finite or beyond kMaxThousandths either way.
  static std::optional<Quantity> fromDouble(double value);
  // The same, held to the limits (not a number is 0): for working out a price that is refused later.
  static Quantity clampedFromDouble(double value);
  // Exact decimal text: digits, one optional '-' in front, at most one '.', at most three decimals.
  static std::optional<Quantity> parse(std::string_view text);
  // Whether a double is a whole number of thousandths, as far as a double can tell (0.3 is, 0.0005 is not).
  static bool hasAtMostThreeDecimals(double value);

  constexpr std::int64_t thousandths() const { return thousandths_; }
  double value() const { return static_cast<double>(thousandths_) / kPerUnit; }
  constexpr bool isPositive() const { return thousandths_ > 0; }

  constexpr Quantity operator+(Quantity other) const { return Quantity(thousandths_ + other.thousandths_); }
  constexpr Quantity operator-(Quantity other) const { return Quantity(thousandths_ - other.thousandths_); }
  constexpr auto operator<=>(const Quantity&) const = default;

 private:
  constexpr explicit Quantity(std::int64_t thousandths) : thousandths_(thousandths) {}
  std::int64_t thousandths_ = 0;
};

}  // namespace morvado
