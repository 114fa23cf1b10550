/*
 * Turns decimal text into a scaled integer without passing through a double, and judges how many
 * decimals a double holds.
 */
#include "domain/decimal_text.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

bool allDecimalDigits(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::int64_t> parseScaledDecimal(std::string_view text, int decimals, std::int64_t maxScaled) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!allDecimalDigits(whole) || !allDecimalDigits(fraction)) return std::nullopt;
  // Trailing zeros count too: "1.000" is refused at two decimals.
  if (fraction.size() > static_cast<std::size_t>(decimals)) return std::nullopt;
  std::int64_t scaled = 0;
  for (const char digit : whole) {
    scaled = scaled * 10 + (digit - '0');
    if (scaled > maxScaled) return std::nullopt;  // also keeps the next step inside 64 bits
  }
  // Missing decimals are filled with zeros: "12.5" at two decimals goes 12, 125, 1250. The limit
  // is checked again afterwards because these steps can exceed it.
  for (int i = 0; i < decimals; ++i) {
    scaled = scaled * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[i] - '0' : 0);
  }
  if (scaled > maxScaled) return std::nullopt;
  return negative ? -scaled : scaled;
}

bool hasAtMostDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return false;
  const double scaled = value * std::pow(10.0, decimals);
  // A double carries about 16 digits: what is left beyond that is the binary form, not a decimal.
  const double tolerance = std::max(1e-6, std::fabs(scaled) * 1e-12);
  // 0.1 + 0.2 at one decimal scales to just over 3 and passes; 10.005 at two scales to about
  // 1000.5, half a step from a whole number, and fails.
  return std::fabs(scaled - std::round(scaled)) <= tolerance;
}

}  // namespace morvado
