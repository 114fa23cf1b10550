/*
 * Writes the sample catalogues as CSV, imports CSV text into a database and checks the stored
 * items, the summary lines and the wholesale prices. Most tests feed the exporter's own output
 * back to the importer, so both must agree on columns, quoting and units. Items are matched by
 * code: a repeated import updates them, while a user's own item under a sample code is left alone.
 * Hand-written texts cover what the samples do not contain, such as missing columns and repeated
 * codes. Prices for wholesale go to a separate store, not to the items table.
 */
#include "features/inventory/data/sample_catalog_csv.h"

#include "core/database/generated/categories_table.h"
#include "features/inventory/data/db_seeder.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

#include <map>

namespace morvado::testing {
namespace {

// Wholesale prices kept in memory, as the price tiers keep them in the preferences.
class MemoryWholesale : public WholesalePriceStore {
 public:
  Task<std::optional<double>> wholesalePrice(std::int64_t itemId) override {
    const auto found = prices.find(itemId);
    co_return found == prices.end() ? std::nullopt : std::optional<double>(found->second);
  }
  Task<void> setWholesalePrice(std::int64_t itemId, std::optional<double> price) override {
    // No price, zero and negative prices all remove the entry, so the map holds only prices above
    // zero and an entry's presence means that a price is set.
    if (price && *price > 0) {
      prices[itemId] = *price;
    } else {
      prices.erase(itemId);
    }
    co_return;
  }
  std::map<std::int64_t, double> prices;
};

class SampleCatalogCsvTest : public RegisterDatabaseTest {
 protected:
  // Every import of a test shares one price store, so a later import can change or clear what an
  // earlier one set.
  SampleCsvImport importText(const QString& text) const {
    return await(SampleCatalogImporter::importCsv(*db, text, wholesale));
  }
  // Goes through the CSV text and back, so it exercises the writer as well as the reader.
  SampleCsvImport importKind(BusinessType type) const { return importText(catalogToCsv(sampleCatalogFor(type))); }
  QStringList summaryOf(const SampleCsvImport& done) const { return importSummaryLines(done.report, done.distinctCodes); }
  Item itemCoded(const QString& code) const {
    return await(db->select(db->items()).where(db->items().code.equals(code)).getSingle());
  }
  std::shared_ptr<MemoryWholesale> wholesale = std::make_shared<MemoryWholesale>();
};

TEST_F(SampleCatalogCsvTest, TheBakeryFileStartsWithItsHeaderAndEndsWithoutALineEnd) {
  const QString csv = catalogToCsv(sampleCatalogFor(BusinessType::bakery));
  // Pins the format: CRLF between rows, a decimal point even in whole amounts, and an empty cell
  // where there is no wholesale price.
  EXPECT_TRUE(csv.startsWith(
      QStringLiteral("Name,Code,Category,RetailPrice,WholesalePrice,Stock,Unlimited,Tax%,SellUnit\r\n"
                     "White Bread,BKY-BR-01,Breads,45.0,,80.0,no,5.0,NOS\r\n")));
  EXPECT_TRUE(csv.endsWith(QStringLiteral("\r\nCookies Pack,BKY-SN-04,Savouries,120.0,,45.0,no,5.0,NOS")));
  // The name ends in an inch mark, so the cell is quoted and the mark doubled; with the closing
  // quote that makes three in a row.
  EXPECT_TRUE(catalogToCsv(sampleCatalogFor(BusinessType::showroom))
                  .contains(QStringLiteral("\r\n\"LED TV 43\"\"\",SHW-APP-01,Appliances demo,")));
  EXPECT_EQ(sampleCsvFileName(BusinessType::nonVeg), QStringLiteral("nonVeg_inventory_sample.csv"));
}

TEST_F(SampleCatalogCsvTest, TheBakerySampleIntoAnEmptyCatalogueAndAgain) {
  const SampleCsvImport first = importKind(BusinessType::bakery);
  EXPECT_EQ(summaryOf(first), (QStringList{QStringLiteral("Imported 17 items."),
                                          QStringLiteral("Codes: 0 barcode-like (8\u201314 digits), 17 other SKUs.")}));
  EXPECT_EQ(countRows(QStringLiteral("categories")), 4);
  EXPECT_EQ(countRows(QStringLiteral("items")), 17);
  // The imported stock is set on the items directly and leaves no entry in the movement history.
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);

  // All 17 rows count as imported again, yet the number of items stays at 17: each code found its
  // item and updated it.
  EXPECT_EQ(importKind(BusinessType::bakery).report.imported, 17);
  EXPECT_EQ(countRows(QStringLiteral("items")), 17);
}

TEST_F(SampleCatalogCsvTest, RetailBarcodesAndVegetableUnitsAreStoredAsResolved) {
  // The line about codes comes last in the summary, after a varying number of other lines.
  EXPECT_EQ(summaryOf(importKind(BusinessType::retail)).last(),
            QStringLiteral("Codes: 8 barcode-like (8\u201314 digits), 0 other SKUs."));
  EXPECT_EQ(itemCoded(QStringLiteral("8901001000001")).name, QStringLiteral("Mineral Water 1L"));
  importKind(BusinessType::vegetable);
  // Units go through a lookup on import, so the item holds the unit's code, KGS.
  EXPECT_EQ(itemCoded(QStringLiteral("VEG-01")).sellUnit, QStringLiteral("KGS"));
}

TEST_F(SampleCatalogCsvTest, ASeededRestaurantHasItsItemsUpdatedAndMoved) {
  await(DbSeeder(db).seed(BusinessType::restaurant));
  const SampleCsvImport done = importKind(BusinessType::restaurant);
  EXPECT_EQ(done.report.imported, 8);
  EXPECT_EQ(countRows(QStringLiteral("items")), 42);
  // The category is found by name, since its id depends on what was inserted before it. Finding
  // the item under it shows that an import also moves an item to the category named in its row.
  const auto meals = await(db->select(db->categories()).where(db->categories().name.equals(QStringLiteral("Meals"))).getSingle());
  EXPECT_EQ(itemCoded(QStringLiteral("IND006")).categoryId, meals.id);
}

TEST_F(SampleCatalogCsvTest, AUsersItemUnderASampleCodeIsKeptAndReported) {
  const std::int64_t category = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Mine"))));
  // Takes a code of the bakery sample for an item of another name, which marks it as the user's
  // own.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("House Loaf"), category, 99,
                                                       {.code = std::optional<QString>(QStringLiteral("BKY-BR-01")),
                                                        .stockQty = 3})));
  const SampleCsvImport done = importKind(BusinessType::bakery);
  // The sample has 17 rows, and the one that meets the user's item is skipped.
  EXPECT_EQ(done.report.imported, 16);
  EXPECT_EQ(done.report.nameChanges, 1);
  // Skips the line with the imported count and takes the two after it; the line about codes
  // follows them.
  EXPECT_EQ(summaryOf(done).mid(1, 2),
            (QStringList{QStringLiteral("Failed / skipped: 1."),
                         QStringLiteral("Code matched existing item with different name: 1 (kept as it was).")}));
  const Item mine = itemCoded(QStringLiteral("BKY-BR-01"));
  EXPECT_EQ(mine.name, QStringLiteral("House Loaf"));
  EXPECT_EQ(mine.price, 99);
  EXPECT_EQ(mine.stockQty, 3);
}

TEST_F(SampleCatalogCsvTest, PositionalRowsDuplicatesEmptyCodesAndShortRows) {
  // Both rows with the code D1 are skipped, the first as well, so only tea and coffee are
  // imported. The code 00042 is all digits but shorter than 8, so it counts as an ordinary SKU.
  const SampleCsvImport done = importText(QStringLiteral(
      "Name,Code,Category,RetailPrice,Stock,Tax\n"
      "Tea,T1,Drinks,10,5,1\n"
      "Coffee,00042,Drinks,12,5,18\n"
      "Twice,D1,Drinks,1\n"
      "Again,D1,Drinks,2\n"
      "No code,,Drinks,3\n"
      "Short,S1,Drinks\n"));
  EXPECT_EQ(summaryOf(done), (QStringList{QStringLiteral("Imported 2 items."), QStringLiteral("Failed / skipped: 3."),
                                         QStringLiteral("Empty codes skipped: 1."),
                                         QStringLiteral("Duplicate codes in file: 1 (2 rows skipped)."),
                                         QStringLiteral("Codes: 0 barcode-like (8\u201314 digits), 3 other SKUs.")}));
  const Item tea = itemCoded(QStringLiteral("T1"));
  // The sixth cell is read by its value, not by the header's Tax: a 1 means unlimited stock and
  // leaves the tax at 0, whereas the 18 in the coffee row is taken as a tax rate.
  EXPECT_TRUE(tea.unlimitedStock);
  EXPECT_EQ(tea.taxPercent, 0);
  // Codes stay as written: no number conversion drops the leading zeros.
  EXPECT_EQ(itemCoded(QStringLiteral("00042")).taxPercent, 18);
}

TEST_F(SampleCatalogCsvTest, AWholesaleColumnShiftsTheFieldsAndSetsOrClearsThePrice) {
  // The additional column moves stock from the fifth cell to the sixth. If the shift were missed,
  // 52 would be read as stock. The unit is written as kg and stored as KGS.
  importText(QStringLiteral("Name,Code,Category,RetailPrice,Wholesale,Stock,Unlimited,Tax%,SellUnit\n"
                            "Rice,R1,Grocery,60,52,100,no,5,kg\n"));
  const Item rice = itemCoded(QStringLiteral("R1"));
  EXPECT_EQ(rice.stockQty, 100);
  EXPECT_EQ(rice.sellUnit, QStringLiteral("KGS"));
  EXPECT_EQ(wholesale->prices.at(rice.id), 52);
  // The column is present but its cell is empty, which removes the 52 stored by the import before.
  importText(QStringLiteral("Name,Code,Category,RetailPrice,Wholesale,Stock\nRice,R1,Grocery,60,,100\n"));
  EXPECT_FALSE(wholesale->prices.contains(rice.id));
}

TEST_F(SampleCatalogCsvTest, AHeaderAloneIsNoFile) {
  // A header without rows is an error to the caller, not a successful import of 0 items.
  EXPECT_THROW(importText(QStringLiteral("Name,Code,Category,RetailPrice\n")), SampleCsvError);
}

}  // namespace
}  // namespace morvado::testing
