#include "features/inventory/data/item_cell_parsers.h"

#include "core/utils/double_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace morvado {

std::optional<double> parseSheetNumber(const QString& text, bool decimalComma) {
  std::string kept;
  kept.reserve(static_cast<std::size_t>(text.size()));
  bool hasComma = false;
  for (const QChar ch : text) {
    const char16_t code = ch.unicode();
    if ((code >= u'0' && code <= u'9') || code == u'.' || code == u'-') {
      kept.push_back(static_cast<char>(code));
    } else if (decimalComma && code == u',') {
      kept.push_back(',');
      hasComma = true;
    }
  }
  if (hasComma) {
    std::erase(kept, '.');
    std::replace(kept.begin(), kept.end(), ',', '.');
  }
  if (kept.empty()) return std::nullopt;
  double value = 0;
  const char* end = kept.data() + kept.size();
  const auto [stopped, error] = std::from_chars(kept.data(), end, value);
  if (error != std::errc() || stopped != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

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
