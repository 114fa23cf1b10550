/*
 * Imports and exports the items sheet and checks what its wholesale column does to the price
 * tiers. An import is planned from the CSV text first and then applied, with wholesale prices
 * going through a store that wraps the tier service. Since the tests read prices back from that
 * same service, they see what the import really wrote.
 */
#include "features/inventory/data/item_price_tier_service.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/price_tier_wholesale_store.h"

#include "core/providers/provider_container.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// The items sheet's wholesale column against the billing engine's price tiers on a real file.
class ItemSheetPriceTiersTest : public RegisterDatabaseTest {
 protected:
  ItemImportResult import(const QString& csv, BulkProgress progress = {}) const {
    const ItemImportPlan plan = await(ItemBulkIO::plan(*db, CsvText::read(csv)));
    return await(ItemBulkIO::apply(*db, plan, {.wholesale = wholesale, .progress = std::move(progress)}));
  }

  ProviderContainer container{folder.overrides()};
  std::shared_ptr<ItemPriceTierService> tiers = container.read(itemPriceTierServiceProvider);
  // The three members depend on each other in this order: the container yields the tier service,
  // and the store wraps it.
  std::shared_ptr<WholesalePriceStore> wholesale = std::make_shared<PriceTierWholesaleStore>(tiers);
};

TEST_F(ItemSheetPriceTiersTest, TheWholesaleColumnRoundTripsThroughThePriceTiers) {
  import(QStringLiteral("Name,Code,RetailPrice,WholesalePrice\nRice,R1,140,125\nDal,D1,90,\nOil,O1,200,0\n"));
  const std::vector<Item> items = await(db->select(db->items()).get());
  ASSERT_EQ(items.size(), 3U);
  for (const Item& item : items) {
    const std::optional<double> price = await(tiers->getWholesalePrice(item.id));
    // Only Rice has a price. Dal's empty cell and Oil's 0 both end as no wholesale price, not as a
    // price of zero.
    EXPECT_EQ(price, item.code == QStringLiteral("R1") ? std::optional(125.0) : std::nullopt) << item.name.toStdString();
  }
  const QStringList lines = await(ItemBulkIO::exportCsv(*db, wholesale)).split(QStringLiteral("\r\n"));
  // A header and three items; a line break after the last row would make this five.
  ASSERT_EQ(lines.size(), 4);
  // Prices are written with one decimal, and the category reads General although the imported
  // sheet had no such column.
  EXPECT_TRUE(lines.filter(QStringLiteral("Rice,R1,General,140.0,125.0,")).size() == 1) << lines.join(u'\n').toStdString();

  // The exported sheet read back changes nothing; a 0 removes the price.
  import(lines.join(QStringLiteral("\n")));
  EXPECT_EQ(await(tiers->getWholesalePrice(items.front().id)), std::optional(125.0));
  import(QStringLiteral("Name,Code,RetailPrice,WholesalePrice\nRice,R1,140,0\n"));
  EXPECT_EQ(await(tiers->getWholesalePrice(items.front().id)), std::nullopt);
}

TEST_F(ItemSheetPriceTiersTest, ACancelledImportStoresNoWholesalePrice) {
  BulkProgress progress;
  // Assigned after its declaration so that the callback can refer to the same object and cancel it
  // from inside.
  progress = BulkProgress([&progress](std::size_t done, std::size_t) {
    if (done == 1) progress.cancel();
  });
  EXPECT_THROW(import(QStringLiteral("Name,RetailPrice,WholesalePrice\nA,10,8\nB,20,18\n"), progress), BulkCancelled);
  // The cancel comes when one of two rows is done, yet no item is left, so the finished row is
  // undone as well.
  EXPECT_EQ(countRows(QStringLiteral("items")), 0);
  EXPECT_TRUE(await(tiers->allWholesalePrices()).empty());
}

}  // namespace
}  // namespace morvado::testing
