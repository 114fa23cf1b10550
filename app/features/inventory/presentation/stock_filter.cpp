/*
 * Narrows an item list to places, which are indexes into the vector passed in. trackedPlaces makes
 * the first set by leaving out unlimited stock, and filterStockItems cuts that set down, so both
 * must be given the same, unchanged vector. trackedItems applies the same stock test but copies
 * the items, which suits work that goes on after the list has been replaced.
 */
#include "features/inventory/presentation/stock_filter.h"

#include "features/inventory/data/stock_status.h"

namespace morvado {

StockFilter stockFilterFromQuery(const std::optional<QString>& value) {
  if (value == QStringLiteral("low")) return StockFilter::low;
  if (value == QStringLiteral("out")) return StockFilter::out;
  return StockFilter::all;
}

std::vector<std::uint32_t> filterStockItems(const std::vector<Item>& items, const std::vector<std::uint32_t>& tracked,
                                            StockFilter filter, const QString& search,
                                            std::optional<std::int64_t> categoryId) {
  const QString wanted = search.trimmed().toLower();
  std::vector<std::uint32_t> shown;
  for (const std::uint32_t place : tracked) {
    // The place is not range checked: one taken from an older, longer list would read past the
    // end.
    const Item& item = items[place];
    if (categoryId && item.categoryId != *categoryId) continue;
    if (filter == StockFilter::low && !isLowStock(item)) continue;
    if (filter == StockFilter::out && !isOutOfStock(item)) continue;
    // A search of spaces alone trims to empty and passes here. An item without a code can match by
    // its name only.
    const bool found = wanted.isEmpty() || item.name.toLower().contains(wanted) ||
                       (item.code && item.code->toLower().contains(wanted));
    if (found) shown.push_back(place);
  }
  return shown;
}

std::vector<std::uint32_t> trackedPlaces(const std::vector<Item>& items) {
  std::vector<std::uint32_t> tracked;
  for (std::size_t place = 0; place < items.size(); ++place) {
    if (!items[place].unlimitedStock) tracked.push_back(static_cast<std::uint32_t>(place));
  }
  return tracked;
}

std::vector<Item> trackedItems(const std::vector<Item>& items) {
  std::vector<Item> tracked;
  for (const Item& item : items) {
    if (!item.unlimitedStock) tracked.push_back(item);
  }
  return tracked;
}

}  // namespace morvado
