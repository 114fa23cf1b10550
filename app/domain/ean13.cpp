/*
 * Weighs the digits 1 and 3 in turn to compute a check digit, and verifies full codes with it.
 */
#include "domain/ean13.h"

#include <algorithm>

namespace morvado {

QChar ean13CheckDigit(const QString& twelveDigits) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
  return QChar(u'0' + (10 - sum % 10) % 10);
}

std::optional<QString> ean13TwelveDigits(const QString& code) {
  const bool digits = std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  // The size is tested first because ean13CheckDigit reads twelve places.
  if (code.size() != 13 || !digits || ean13CheckDigit(code) != code.back()) return std::nullopt;
  return code.left(12);
}

}  // namespace morvado
