// Whether an item is in stock, low or out, as every stock screen, chip and export
// shows it. Only tracked items (unlimitedStock false) can be low or out; an item
// without a low-stock level of its own is low at 10 and below.
//
//   if (isLowStock(item)) ...;                   // tracked and 0 < stock <= its level
//   QString chip = stockStatusLabel(item);       // "Low Stock"
#pragma once

#include "core/database/generated/items_table.h"

#include <QColor>
#include <QString>

namespace morvado {

inline constexpr double kDefaultLowStockThreshold = 10;

// The item's low-stock level, or 10 when it has none.
double effectiveLowStockThreshold(const Item& item);

// Tracked and 0 < stock <= the level; a stock that is not a number is never low.
bool isLowStock(const Item& item);
// Tracked and stock <= 0; a stock that is not a number is never out.
bool isOutOfStock(const Item& item);

// "Unlimited", "In Stock" (above the level), "Low Stock" (above 0) or "Out of Stock".
QString stockStatusLabel(const Item& item);
// The colour of the same status; untracked items take the theme's primary colour.
QColor stockStatusColor(const Item& item, bool isDark);

// "∞" for an untracked item, else the stock with its unit ("1.5 kg").
QString formatAvailableStock(const Item& item);

}  // namespace morvado
