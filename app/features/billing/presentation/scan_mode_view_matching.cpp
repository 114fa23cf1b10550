/*
 * Filters the catalogue in one linear pass that stops at the cap.
 */
#include "features/billing/presentation/scan_mode_view_matching.h"

namespace morvado {

std::vector<Item> scanMatches(const std::vector<Item>& items, const QString& text) {
  const QString wanted = text.trimmed().toLower();
  std::vector<Item> found;
  if (wanted.isEmpty()) return found;
  for (const Item& item : items) {
    // An absent code reads as empty, which cannot contain the non-empty search text, so such items
    // match by name.
    if (item.name.toLower().contains(wanted) || item.code.value_or(QString()).toLower().contains(wanted)) {
      found.push_back(item);
      if (static_cast<int>(found.size()) == kMostScanMatches) break;
    }
  }
  return found;
}

}  // namespace morvado
