#include "core/utils/double_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morvado {

namespace {

// Fixed notation between these magnitudes, exponent form outside them.
constexpr double kSmallestFixed = 1e-6;
constexpr double kLargestFixed = 1e21;

}  // namespace

QString doubleToText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

  const double magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= kSmallestFixed && magnitude < kLargestFixed);
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, fixed ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, written.ptr);

  if (fixed) {
    if (text.find('.') == std::string::npos) text += ".0";
    return QString::fromStdString(text);
  }
  // "1.5e-07" -> "1.5e-7": no padding zeros in the exponent.
  const auto exponent = text.find('e');
  std::string digits = text.substr(exponent + 2);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return QString::fromStdString(text.substr(0, exponent + 2) + digits);
}

}  // namespace morvado
