// The scanner view's type-ahead: items whose name or code contains the typed
// text, in any letter case, in catalogue order, at most kMostScanMatches.
#pragma once

#include "core/database/generated/items_table.h"

#include <QString>

#include <vector>

namespace morvado {

inline constexpr int kMostScanMatches = 20;

// Nothing for text that is empty once trimmed.
std::vector<Item> scanMatches(const std::vector<Item>& items, const QString& text);

}  // namespace morvado
