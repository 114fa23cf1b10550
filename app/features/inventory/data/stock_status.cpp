/*
 * Derives an item's stock state from its quantity, its low-stock level and its unlimited flag. The
 * label and the colour both go through statusOf, so they agree with each other. The two yes-or-no
 * tests compare the quantity themselves, so a change to the boundaries must be made there as well.
 */
#include "features/inventory/data/stock_status.h"

#include "domain/sell_unit.h"

namespace morvado {

namespace {

enum class StockStatus { unlimited, inStock, low, out };

// Tested in this order: untracked, above the level, above 0, the rest.
StockStatus statusOf(const Item& item) {
  if (item.unlimitedStock) return StockStatus::unlimited;
  // With the default level of 10, a stock of 12 is in stock, 10 and 0.5 are low, and 0 and -3 are
  // out.
  if (item.stockQty > effectiveLowStockThreshold(item)) return StockStatus::inStock;
  if (item.stockQty > 0) return StockStatus::low;
  return StockStatus::out;
}

}  // namespace

double effectiveLowStockThreshold(const Item& item) {
  return item.lowStockThreshold.value_or(kDefaultLowStockThreshold);
}

bool isLowStock(const Item& item) {
  return !item.unlimitedStock && item.stockQty > 0 && item.stockQty <= effectiveLowStockThreshold(item);
}

bool isOutOfStock(const Item& item) { return !item.unlimitedStock && item.stockQty <= 0; }

QString stockStatusLabel(const Item& item) {
  switch (statusOf(item)) {
    case StockStatus::unlimited: return QStringLiteral("Unlimited");
    case StockStatus::inStock: return QStringLiteral("In Stock");
    case StockStatus::low: return QStringLiteral("Low Stock");
    case StockStatus::out: return QStringLiteral("Out of Stock");
  }
  // Reached only by a value outside the enumeration, since each status returns above.
  return {};
}

QColor stockStatusColor(const Item& item, bool isDark) {
  switch (statusOf(item)) {
    case StockStatus::unlimited: return QColor::fromRgba(isDark ? 0xFF9BA3FF : 0xFF1A227F);
    case StockStatus::inStock: return QColor::fromRgba(0xFF38A169);
    case StockStatus::low: return QColor::fromRgba(0xFFED8936);
    case StockStatus::out: return QColor::fromRgba(0xFFE53E3E);
  }
  return {};
}

QString formatAvailableStock(const Item& item) {
  if (item.unlimitedStock) return QStringLiteral("∞");
  return sellUnitFromStorage(item.sellUnit).formatQtyWithUnit(item.stockQty);
}

}  // namespace morvado
