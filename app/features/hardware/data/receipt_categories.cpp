/*
 * Looks up category names for the catalogue items on a bill, then sorts the bill's lines into
 * groups by those names. The lookup reads the items, then their categories, and joins the two in
 * memory. The grouping needs no database and works from the map the lookup returns. Both fall back
 * to the same name, so a line lands in one shared group whichever step had no answer.
 */
#include "features/hardware/data/receipt_categories.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"

#include <algorithm>

namespace morvado {

namespace {

const QString kOtherCategory = QStringLiteral("Other");

// Keeps values in the order first met and drops repeats, so an item billed on two lines is asked
// for once. It scans the whole vector on each call, which suits the short lists of a bill.
template <class T>
void addOnce(std::vector<T>& values, const T& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

}  // namespace

Task<CategoryNameByItemId> categoryNamesForBillItems(std::shared_ptr<AppDatabase> db, std::vector<BillItem> items) {
  std::vector<std::int64_t> itemIds;
  for (const BillItem& line : items) {
    if (line.itemId) addOnce(itemIds, *line.itemId);
  }
  if (itemIds.empty()) co_return CategoryNameByItemId{};
  Task<std::vector<Item>> readingItems = db->select(db->items()).where(db->items().id.isIn(itemIds)).get();
  const std::vector<Item> found = co_await std::move(readingItems);
  if (found.empty()) co_return CategoryNameByItemId{};
  std::vector<std::int64_t> categoryIds;
  for (const Item& item : found) addOnce(categoryIds, item.categoryId);
  Task<std::vector<Category>> readingCategories =
      db->select(db->categories()).where(db->categories().id.isIn(categoryIds)).get();
  const std::vector<Category> categories = co_await std::move(readingCategories);
  std::map<std::int64_t, QString> nameByCategoryId;
  for (const Category& category : categories) nameByCategoryId[category.id] = category.name;
  CategoryNameByItemId names;
  for (const Item& item : found) {
    const auto category = nameByCategoryId.find(item.categoryId);
    // Distinct from an item that was not found: that one gets no entry here, and the grouping
    // supplies the fallback.
    names[item.id] = category != nameByCategoryId.end() ? category->second : kOtherCategory;
  }
  co_return names;
}

std::vector<ReceiptCategoryGroup> groupBillItemsByCategory(const std::vector<BillItem>& items,
                                                           const CategoryNameByItemId& categoryNameByItemId) {
  // QString's operator< compares UTF-16 code units: plain character order.
  std::map<QString, std::vector<std::size_t>> linesByCategory;
  for (std::size_t i = 0; i < items.size(); ++i) {
    QString category = kOtherCategory;
    if (items[i].itemId) {
      const auto found = categoryNameByItemId.find(*items[i].itemId);
      if (found != categoryNameByItemId.end()) category = found->second;
    }
    // The key is the name, not the category id, so two categories with the same name share one
    // group. Indexes are added in ascending order, which keeps bill order within it.
    linesByCategory[category].push_back(i);
  }
  std::vector<ReceiptCategoryGroup> groups;
  for (auto& [category, lines] : linesByCategory) groups.push_back({category, std::move(lines)});
  return groups;
}

}  // namespace morvado
