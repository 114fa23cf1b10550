/*
 * Checks the lists and the count that the catalogue providers give to the screens, by writing
 * items to the test database and listening through the container. The providers load
 * asynchronously, so each test waits for a value before it looks at one.
 */
#include "features/inventory/data/catalogue_providers.h"

#include "core/database/batch.h"

#include "inventory/stock_screen_fixture.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using CatalogueProvidersTest = testing::StockScreenTest;

QStringList names(const std::vector<Item>& items) {
  QStringList shown;
  for (const Item& item : items) shown << item.name;
  return shown;
}

TEST_F(CatalogueProvidersTest, ListsFollowSortOrderThenIdAcrossCategoriesAndKeepInactiveItems) {
  const std::int64_t tea = addCategory(QStringLiteral("Tea"));
  const std::int64_t snacks = addCategory(QStringLiteral("Snacks"));
  const std::int64_t empty = addCategory(QStringLiteral("Empty"));
  const std::int64_t masala = addItem({.name = QStringLiteral("Masala"), .categoryId = tea});
  addItem({.name = QStringLiteral("Samosa"), .categoryId = snacks});
  addItem({.name = QStringLiteral("Ginger"), .categoryId = tea});
  // Masala has the lowest id, so only its sort order of 5 can put it behind the others.
  await(db->update(db->items(), ItemsCompanion{.isActive = false, .sortOrder = 5}, db->items().id.equals(masala)));

  // The subscription is held through the wait and the last read, so the provider stays in use
  // until its value is taken.
  const auto watched = [this](const auto& provider) {
    Subscription keep = container.listen(provider, [](const auto&) {});
    EXPECT_TRUE(testing::waitUntil([&] { return container.read(provider).hasValue(); }));
    return container.read(provider).valueOr({});
  };
  // Without a category the sort order comes first: Samosa and Ginger tie and go by id, then Masala
  // with 5.
  EXPECT_EQ(names(watched(itemsByCategoryProvider(std::nullopt))), (QStringList{"Samosa", "Ginger", "Masala"}));
  EXPECT_EQ(names(watched(itemsByCategoryProvider(tea))), (QStringList{"Ginger", "Masala"}));
  EXPECT_TRUE(watched(itemsByCategoryProvider(empty)).empty());
  // This list goes by category first, so both teas come before Samosa.
  EXPECT_EQ(names(watched(allItemsProvider)), (QStringList{"Ginger", "Masala", "Samosa"}));

  Subscription count = container.listen(totalItemCountProvider, [](const auto&) {});
  ASSERT_EVENTUALLY(container.read(totalItemCountProvider).hasValue());
  EXPECT_EQ(*container.read(totalItemCountProvider).value(), 2);  // the inactive one is not counted
}

TEST_F(CatalogueProvidersTest, ListsStopAtTwoThousandAndFollowWrites) {
  await(db->batch([](Batch& batch) {
    static const ItemsTable items;
    for (int index = 0; index < 2500; ++index) {
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Item %1").arg(index), 1 + index % 3, 10));
    }
  }));
  std::vector<std::vector<Item>> seen;
  Subscription keep = container.listen(allItemsProvider, [&seen](const AsyncValue<std::vector<Item>>& value) {
    // Loading states carry no value and are skipped, so the vector counts only lists that arrived.
    if (value.hasValue()) seen.push_back(*value.value());
  });
  ASSERT_EVENTUALLY_EQ(seen.size(), 1u);
  ASSERT_EQ(seen.back().size(), static_cast<std::size_t>(kCatalogueListLimit));
  EXPECT_EQ(seen.back().front().categoryId, 1);
  // Categories 1 and 2 hold 834 and 833 items, so a list cut at 2000 ends among those of category
  // 3.
  EXPECT_EQ(seen.back().back().categoryId, 3);
  // Item 2500 was made with index 2499, which puts it in category 1 and so inside the part of the
  // list that is shown.
  await(db->update(db->items(), ItemsCompanion{.price = 11}, db->items().id.equals(2500)));
  ASSERT_EVENTUALLY_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace morvado
