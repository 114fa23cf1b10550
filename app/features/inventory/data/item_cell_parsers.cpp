#include "features/inventory/data/item_cell_parsers.h"

#include "core/utils/double_text.h"

#include <cmath>

namespace morvado {

std::optional<bool> parseSheetFlag(const QString& text) {
  const QString flag = text.trimmed().toLower();
  if (flag.isEmpty()) return std::nullopt;
  for (const char* yes : {"yes", "y", "true", "1", "unlimited", "on"}) {
    if (flag == QLatin1String(yes)) return true;
  }
  for (const char* no : {"no", "n", "false", "0", "off"}) {
    if (flag == QLatin1String(no)) return false;
  }
  return std::nullopt;
}

QString shortNumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
    return QString::number(static_cast<long long>(value));
  }
  return doubleToText(value);
}

}  // namespace morvado
