/*
 * Reads yes/no cells of the items sheet and writes numbers without a needless fraction.
 * shortNumberText wraps writeShortNumberText, which hands whatever is not a moderate whole number
 * to writeDoubleText.
 */
#include "features/inventory/data/item_cell_parsers.h"

#include "core/utils/double_text.h"

#include <charconv>
#include <cmath>

namespace morvado {

std::optional<bool> parseSheetFlag(QStringView text) {
  const QString flag = text.trimmed().toString().toLower();
  if (flag.isEmpty()) return std::nullopt;
  for (const char* yes : {"yes", "y", "true", "1", "unlimited", "on"}) {
    if (flag == QLatin1String(yes)) return true;
  }
  for (const char* no : {"no", "n", "false", "0", "off"}) {
    if (flag == QLatin1String(no)) return false;
  }
  return std::nullopt;
}

char* writeShortNumberText(double value, char* out) {
  // The bound keeps the cast to long long in range, and NaN and the infinities fail the first
  // test. 15.0 gives "15" and -0.0 gives "0".
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
    return std::to_chars(out, out + kDoubleTextCapacity, static_cast<long long>(value)).ptr;
  }
  return writeDoubleText(value, out);
}

QString shortNumberText(double value) {
  char text[kDoubleTextCapacity];
  return QString::fromLatin1(text, writeShortNumberText(value, text) - text);
}

}  // namespace morvado
