/*
 * Checks that the sample catalogue is written once, whole or not at all, and into an empty
 * inventory only. The database tests seed through DbSeeder and read the rows back; the last test
 * looks at the catalogues themselves, without a database. The seeder does its own check for
 * earlier data, so a repeated call is allowed and changes nothing.
 */
#include "features/inventory/data/db_seeder.h"

#include "core/database/generated/categories_table.h"
#include "features/inventory/data/sample_catalogues.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

#include <set>

namespace morvado::testing {
namespace {

class DbSeederTest : public RegisterDatabaseTest {
 protected:
  std::vector<Item> allItems() const { return await(db->select(db->items()).orderBy({db->items().id.asc()}).get()); }
  Item itemCoded(const QString& code) const {
    return await(db->select(db->items()).where(db->items().code.equals(code)).getSingle());
  }
};

TEST_F(DbSeederTest, TheRestaurantGetsItsMenuAndSeedingTwiceWritesNothingMore) {
  const DbSeeder seeder(db);
  EXPECT_TRUE(await(seeder.isInventoryEmpty()));
  await(seeder.seed(BusinessType::restaurant));
  await(seeder.seed(BusinessType::restaurant));
  // The second and third call must both do nothing, and another kind of business makes no
  // difference: the bakery would add 4 categories and 17 items to the 5 and 42 expected below.
  await(seeder.seed(BusinessType::bakery));

  EXPECT_FALSE(await(seeder.isInventoryEmpty()));
  const auto categories = await(db->select(db->categories()).orderBy({db->categories().id.asc()}).get());
  ASSERT_EQ(categories.size(), 5U);
  EXPECT_EQ(categories[4].name, QStringLiteral("South Indian"));
  const std::vector<Item> items = allItems();
  ASSERT_EQ(items.size(), 42U);
  for (const Item& item : items) {
    EXPECT_EQ(item.sellUnit, QStringLiteral("NOS")) << item.name.toStdString();
    EXPECT_EQ(item.sortOrder, 0);
    EXPECT_EQ(item.discountPercent, 0);
  }
  const Item biryani = itemCoded(QStringLiteral("IND006"));
  EXPECT_EQ(biryani.price, 180);
  EXPECT_EQ(biryani.taxPercent, 5);
  // Categories are read in id order, so index 4 is the fifth one written, and the item must point
  // to the id that category was given.
  EXPECT_EQ(biryani.categoryId, categories[4].id);
  // The sample's stock is set on the items directly, with no movement behind it.
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
}

TEST_F(DbSeederTest, KindsWriteTheirUnitsAsTheCatalogueHasThem) {
  await(DbSeeder(db).seed(BusinessType::vegetable));
  EXPECT_EQ(itemCoded(QStringLiteral("VEG-01")).sellUnit, QStringLiteral("kg"));
  EXPECT_EQ(itemCoded(QStringLiteral("VEG-GR-01")).sellUnit, QStringLiteral("NOS"));

}

TEST_F(DbSeederTest, TheServiceKindHasStock999AndItsLabourHourInPieces) {
  await(DbSeeder(db).seed(BusinessType::service));
  const std::vector<Item> items = allItems();
  ASSERT_EQ(items.size(), 6U);
  for (const Item& item : items) EXPECT_EQ(item.stockQty, 999);
  EXPECT_EQ(itemCoded(QStringLiteral("SRV-LAB-01")).sellUnit, QStringLiteral("pcs"));
}

TEST_F(DbSeederTest, AnInactiveCategoryAloneKeepsTheSampleOut) {
  // An inactive category counts too, so a check for emptiness that looked at items or active
  // categories alone would let the sample in.
  await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Old"), {.isActive = false})));
  await(DbSeeder(db).seed(BusinessType::bakery));
  EXPECT_EQ(countRows(QStringLiteral("items")), 0);
  EXPECT_EQ(countRows(QStringLiteral("categories")), 1);
}

TEST_F(DbSeederTest, AFailingItemWriteLeavesNoHalfSample) {
  // The trigger refuses a single item. Categories and items written before it must go as well,
  // which holds only while the whole sample is written in one transaction; a category left behind
  // would also keep a later seed from writing anything.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.code = 'BKY-SN-04' "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  EXPECT_ANY_THROW(await(DbSeeder(db).seed(BusinessType::bakery)));
  EXPECT_EQ(countRows(QStringLiteral("items")), 0);
  EXPECT_EQ(countRows(QStringLiteral("categories")), 0);
}

TEST(SampleCataloguesTest, EveryKindHasItsCountsAndUniqueCodes) {
  const struct {
    BusinessType type;
    std::size_t categories;
    std::size_t items;
  } kinds[] = {{BusinessType::restaurant, 3, 8}, {BusinessType::bakery, 4, 17},    {BusinessType::crackers, 5, 12},
               {BusinessType::retail, 4, 8},     {BusinessType::vegetable, 2, 6},  {BusinessType::nonVeg, 3, 5},
               {BusinessType::textile, 3, 7},    {BusinessType::stationery, 3, 7}, {BusinessType::fancy, 3, 6},
               {BusinessType::florist, 3, 6},    {BusinessType::mobile, 2, 6},     {BusinessType::electrical, 3, 7},
               {BusinessType::tiles, 3, 6},      {BusinessType::showroom, 3, 6},   {BusinessType::jewellery, 3, 6},
               {BusinessType::pharmacy, 3, 7},   {BusinessType::service, 3, 6}};
  for (const auto& kind : kinds) {
    const auto& catalogue = sampleCatalogFor(kind.type);
    std::set<QString> codes;
    std::size_t items = 0;
    for (const auto& category : catalogue) {
      for (const auto& item : category.items) {
        codes.insert(item.code);
        ++items;
        EXPECT_GT(item.price, 0) << item.name.toStdString();
      }
    }
    EXPECT_EQ(catalogue.size(), kind.categories) << businessTypeName(kind.type).toStdString();
    EXPECT_EQ(items, kind.items) << businessTypeName(kind.type).toStdString();
    // The set drops repeats, so it falls short of the item count as soon as two items of one
    // catalogue share a code.
    EXPECT_EQ(codes.size(), items) << businessTypeName(kind.type).toStdString();
  }
  std::size_t menuItems = 0;
  // Seeding a restaurant writes this menu of 42 items and not the 8 of sampleCatalogFor, so the
  // two are counted apart.
  for (const auto& category : restaurantMenu()) menuItems += category.items.size();
  EXPECT_EQ(restaurantMenu().size(), 5U);
  EXPECT_EQ(menuItems, 42U);
}

}  // namespace
}  // namespace morvado::testing
