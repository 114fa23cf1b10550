// Percent: a rate in hundredths of a percent (basis points): 18 % is 1800, 2.5 % is 250, 0.25 % is 25. Tax and
// discount rates are worked out in it, so a rate times an amount rounds once, to the paisa.
//
//   Percent gst = Percent::clampedFromDouble(item.taxPercent);   // 0..100
//   Money tax = net.timesRatio(gst.basisPoints(), Percent::kWhole);
#pragma once

#include <compare>
#include <cstdint>

namespace morvado {

class Percent {
 public:
  static constexpr std::int64_t kWhole = 10'000;  // 100 %

  constexpr Percent() = default;
  static constexpr Percent fromBasisPoints(std::int64_t basisPoints) { return Percent(basisPoints); }
  // To the nearest hundredth of a percent, held to 0..100 %; not a number is 0.
  static Percent clampedFromDouble(double percent);

  constexpr std::int64_t basisPoints() const { return basisPoints_; }
  double value() const { return static_cast<double>(basisPoints_) / 100; }
  constexpr bool isPositive() const { return basisPoints_ > 0; }
  constexpr auto operator<=>(const Percent&) const = default;

 private:
  constexpr explicit Percent(std::int64_t basisPoints) : basisPoints_(basisPoints) {}
  std::int64_t basisPoints_ = 0;
};

}  // namespace morvado
