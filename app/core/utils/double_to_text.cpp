/*
 * Sets NaN and the infinities aside, then lets std::to_chars choose the digits, in fixed or
 * exponent form by magnitude.
 */
#include "core/utils/double_to_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace morvado {

QString doubleToText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // Plain digits from 1e-6 up to 1e21, exponent form outside (as 1e+21, 1e-7).
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
  // The longest plain text, a sign, leading zeros and 17 digits, stays well below 64 characters,
  // so the result's error code is not checked.
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  QString text = QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
  // Negative zero keeps its sign: "-0.0".
  if (plain && !text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

}  // namespace morvado
