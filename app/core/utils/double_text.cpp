#include "core/utils/double_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace morvado {

namespace {

// Fixed notation between these magnitudes, exponent form outside them.
constexpr double kSmallestFixed = 1e-6;
constexpr double kLargestFixed = 1e21;

char* copied(std::string_view text, char* out) { return std::copy(text.begin(), text.end(), out); }

}  // namespace

char* writeDoubleText(double value, char* out) {
  if (std::isnan(value)) return copied("NaN", out);
  if (std::isinf(value)) return copied(value > 0 ? "Infinity" : "-Infinity", out);

  const double magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= kSmallestFixed && magnitude < kLargestFixed);
  // Two characters kept free for the ".0" of a whole number.
  char* end = std::to_chars(out, out + kDoubleTextCapacity - 2, value,
                            fixed ? std::chars_format::fixed : std::chars_format::scientific)
                  .ptr;
  if (fixed) return std::find(out, end, '.') == end ? copied(".0", end) : end;
  // "1.5e-07" -> "1.5e-7": no padding zeros in the exponent.
  char* digits = std::find(out, end, 'e') + 2;
  char* significant = digits;
  while (significant < end - 1 && *significant == '0') ++significant;
  return std::copy(significant, end, digits);
}

QString doubleToText(double value) {
  char text[kDoubleTextCapacity];
  return QString::fromLatin1(text, writeDoubleText(value, text) - text);
}

}  // namespace morvado
