/*
 * Checks the way of the item catalogue out to CSV and XLSX and back in. A file becomes a grid,
 * plan compares the grid with the database and sorts its rows into accepted ones, errors and
 * warnings, and apply writes the accepted rows with their stock movements, add-ons, presets and
 * notices. The tests set up a register, run one or more of these steps and look at the result or
 * the tables. A plan describes the database as it was when planned, so a plan is used again only
 * after the items are brought back to the same state.
 */
#include "features/inventory/data/item_bulk_io.h"

#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/db_seeder.h"
#include "features/notifications/data/app_notifier.h"
#include "support/register_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// An unreadable fixture gives an empty text, so the comparison fails instead of the test stopping
// here. The file is opened without QIODevice::Text, which keeps the CRLF line ends that the export
// is compared with.
QString fixtureText(const char* name) {
  QFile file(QStringLiteral(INVENTORY_FIXTURES "/") + QString::fromLatin1(name));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ItemBulkIOTest : public RegisterDatabaseTest {
 protected:
  ItemImportPlan planOf(const QString& csv) const { return await(ItemBulkIO::plan(*db, CsvText::read(csv))); }
  // Plans against the database as it stands at the call and applies at once, so a second call with
  // the same text can find updates where the first found new items.
  ItemImportResult applyCsv(const QString& csv, bool updateExisting = true, bool updateStock = true) const {
    return await(ItemBulkIO::apply(*db, planOf(csv), {.updateExisting = updateExisting, .updateStock = updateStock}));
  }
  std::int64_t categoryNamed(const QString& name) const {
    return await(db->insert(db->categories(), CategoriesCompanion::insert(name)));
  }
  // Writes the row straight to the table, past the import, so its stock has no movement behind it
  // and movements found later come from the import. An id without a category is accepted, which
  // the export test uses for its orphan.
  std::int64_t itemIn(std::int64_t categoryId, const QString& name, const QString& code, double price,
                      double stock) const {
    return await(db->insert(db->items(), ItemsCompanion::insert(name, categoryId, price,
                                                                {.code = std::optional<QString>(code), .stockQty = stock})));
  }
  Item itemCoded(const QString& code) const {
    return await(db->select(db->items()).where(db->items().code.equals(code)).getSingle());
  }
  std::vector<StockMovement> movementsOf(std::int64_t itemId) const {
    return await(db->select(db->stockMovements()).where(db->stockMovements().itemId.equals(itemId)).get());
  }
  void seedBakery() const { await(DbSeeder(db).seed(BusinessType::bakery)); }
};

// Joins row and message so that one comparison covers both, and their order. The message goes in
// last, because a later QString::arg would take a %2 inside an earlier text for its own place.
std::vector<QString> messages(const std::vector<ItemImportIssue>& issues) {
  std::vector<QString> texts;
  for (const auto& issue : issues) texts.push_back(QStringLiteral("%1: %2").arg(issue.row).arg(issue.message));
  return texts;
}

TEST_F(ItemBulkIOTest, BakeryExportToCsvEqualsTheGoldenFileAndReimportsAsUpdatesOnly) {
  seedBakery();
  const QString csv = await(ItemBulkIO::exportCsv(*db, nullptr));
  EXPECT_EQ(csv, fixtureText("bakery_items_export.csv"));

  const ItemImportPlan plan = planOf(csv);
  EXPECT_EQ(plan.newCount(), 0);
  EXPECT_EQ(plan.updateCount(), 17);
  EXPECT_TRUE(plan.errors.empty());
  EXPECT_TRUE(plan.warnings.empty());
  EXPECT_TRUE(plan.ignoredHeaders.isEmpty());
  EXPECT_TRUE(plan.newCategories.isEmpty());
}

TEST_F(ItemBulkIOTest, BakeryExportToXlsxOpensInOpenpyxlAndReimportsAsUpdatesOnly) {
  seedBakery();
  const QByteArray xlsx = await(ItemBulkIO::exportXlsx(*db, nullptr));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("items.xlsx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(xlsx);
  // Closing flushes the bytes to disk; Python opens the path on its own and could see a short file
  // otherwise.
  file.close();
  QProcess python;
  // A second reader judges the workbook. 18 18 is the header plus 17 items by 18 columns, and both
  // the first and the last header cell are bold. D2 must be of type n, a number and not a text of
  // digits, and the wholesale price in E2, which is not set, must be missing and not zero.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['Items']\n"
                               "print(ws.max_row, ws.max_column, ws['A1'].value, ws['A1'].font.b, ws['R1'].font.b)\n"
                               "print(ws['A2'].value, ws['D2'].data_type, ws['D2'].value, ws['G2'].value, "
                               "repr(ws['E2'].value))"),
                path});
  ASSERT_TRUE(python.waitForFinished(60000));
  // Standard error is joined on, so that a failing script shows its message in the comparison.
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed(),
            QStringLiteral("18 18 Name True True\nWhite Bread n 45 80 None"));

  const ItemImportPlan plan = await(ItemBulkIO::plan(*db, ItemBulkIO::readGridNow(xlsx, true)));
  EXPECT_EQ(plan.newCount(), 0);
  EXPECT_EQ(plan.updateCount(), 17);
  EXPECT_TRUE(plan.errors.empty());
}

TEST_F(ItemBulkIOTest, ExportWritesEachColumnAsTheSheetDefinesIt) {
  EXPECT_EQ(await(ItemBulkIO::exportCsv(*db, nullptr)),
            QStringLiteral("Name,Code,Category,RetailPrice,WholesalePrice,CostPrice,Stock,Unlimited,LowStockAlert,Tax%,"
                           "HSN,PriceIncludesTax,SellUnit,Discount%,DiscountAmount,Active,AddOns,Presets"));
  const std::int64_t meals = categoryNamed(QStringLiteral("Meals"));
  const std::int64_t thali = await(db->insert(
      db->items(), ItemsCompanion::insert(QStringLiteral("Thali, \"special\""), meals, 120,
                                          {.code = std::optional<QString>(QStringLiteral("TH-1")), .taxPercent = 5,
                                           .discountPercent = 2.5, .hsnCode = std::optional<QString>(QStringLiteral("996331")),
                                           .stockQty = 7, .unlimitedStock = true, .isActive = false,
                                           .priceIncludesTax = true, .sellUnit = QStringLiteral("KGS"),
                                           .costPrice = std::optional<double>(80.5),
                                           .lowStockThreshold = std::optional<double>(3)})));
  await(db->insert(db->itemModifiers(), ItemModifiersCompanion::insert(thali, QStringLiteral("Cheese"), {.extraPrice = 25})));
  await(db->insert(db->itemModifiers(),
                   ItemModifiersCompanion::insert(thali, QStringLiteral("Papad"), {.extraPrice = 5, .isActive = false})));
  await(db->insert(db->itemModifiers(), ItemModifiersCompanion::insert(thali, QStringLiteral("Extra ghee"), {.extraPrice = 15.5})));
  // Inserted as 5, 0.5, 1 to show that the export sorts presets by quantity: 0.5=50, 1=100, 5=500.
  for (const double quantity : {5.0, 0.5, 1.0}) {
    await(db->insert(db->itemPricePresets(), ItemPricePresetsCompanion::insert(thali, quantity, quantity * 100)));
  }
  // No category has this id; the export must write Uncategorized for it and not drop the item.
  itemIn(999, QStringLiteral("Orphan"), QStringLiteral("=cmd|' /C calc'!A0"), 10, 2);

  const QStringList lines = await(ItemBulkIO::exportCsv(*db, nullptr)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3);
  // The stock of 7 is left blank because unlimited stock is on, while the orphan shows its 2.0.
  // Prices that are not set and the orphan's untouched discount are blank as well, but its
  // untouched tax is written as 0.0. The inactive Papad is missing from the add-ons.
  EXPECT_EQ(lines[1], QStringLiteral("\"Thali, \"\"special\"\"\",TH-1,Meals,120.0,,80.5,,yes,3.0,5.0,996331,yes,KGS,2.5,,no,"
                                     "Cheese:25|Extra ghee:15.5,0.5=50|1=100|5=500"));
  // A code that a spreadsheet would run as a formula is neutralised.
  EXPECT_EQ(lines[2], QStringLiteral("Orphan,'=cmd|' /C calc'!A0,Uncategorized,10.0,,,2.0,no,,0.0,,no,NOS,,,yes,,"));
}

TEST_F(ItemBulkIOTest, TemplateRowsAsCsv) {
  EXPECT_EQ(ItemBulkIO::templateCsv().split(QStringLiteral("\r\n")).mid(1),
            QStringList({QStringLiteral("Masala Dosa,DOSA01,Tiffin,80,,35,,yes,,5,996331,no,NOS,,,yes,Extra ghee:15|Cheese:25,"),
                         QStringLiteral("Basmati Rice,8901234567890,Grocery,140,125,110,50,no,10,5,1006,yes,KGS,,,yes,,"
                                        "0.5=75|1=140|5=650")}));
}

TEST_F(ItemBulkIOTest, EveryErrorAndWarningOfPlanning) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  const QString longName(101, u'x');
  // The numbers in the messages are rows of the file, with the header as 1. The code t1 repeats T1
  // because case does not count. The row named Renamed is refused for its price, yet its code D1
  // still counts as seen, so the later D1 is reported against row 7.
  const ItemImportPlan plan = planOf(QStringLiteral(
      "Name,Code,RetailPrice,Tax%,HSN,SellUnit,Presets,Category\n"
      ",E3,10\n") + longName + QStringLiteral(",E4,10\n"
      "Tea,T1,10\n"
      "Tea again,t1,10\n"
      "New thing,N1,\n"
      "Renamed,D1,-1\n"
      "Hot,H1,10,101\n"
      "Warned,W1,10,5,12ab,box,\"1=50|0=5|x|0.5:30|\"\n"
      "Masala Dosa,D1,,,,,,Tiffin\n"));
  EXPECT_EQ(messages(plan.errors),
            (std::vector<QString>{QStringLiteral("2: Name is empty"),
                                  QStringLiteral("3: \"%1\" is longer than 100 characters").arg(longName),
                                  QStringLiteral("5: Code \"t1\" repeats row 4"),
                                  QStringLiteral("6: \"New thing\": RetailPrice is missing or invalid"),
                                  QStringLiteral("7: \"Renamed\": price cannot be negative"),
                                  QStringLiteral("8: \"Hot\": Tax% must be 0\u2013100"),
                                  QStringLiteral("10: Code \"D1\" repeats row 7")}));
  EXPECT_EQ(messages(plan.warnings),
            (std::vector<QString>{QStringLiteral("9: \"Warned\": HSN \"12ab\" is not 4\u20138 digits"),
                                  QStringLiteral("9: \"Warned\": unknown unit \"box\", using NOS"),
                                  QStringLiteral("9: \"Warned\": preset \"0=5\" ignored (use qty=price, e.g. 0.5=300)"),
                                  QStringLiteral("9: \"Warned\": preset \"x\" ignored (use qty=price, e.g. 0.5=300)"),
                                  QStringLiteral("9: \"Warned\": preset \"\" ignored (use qty=price, e.g. 0.5=300)")}));
  // Tea and Warned are what is left: a warning keeps its row, an error takes it out. Two of the
  // five presets survive, 1=50 and 0.5:30, which shows that a colon does for the equals sign and
  // that the plan keeps them in the order typed.
  ASSERT_EQ(plan.rows.size(), 2U);
  EXPECT_EQ(plan.rows[1].presets->size(), 2U);
  EXPECT_EQ(plan.rows[1].presets->at(1).quantity, 0.5);
  EXPECT_EQ(plan.newCategories, QStringList{QStringLiteral("General")});

  // Row 0 stands for the file as a whole, as there is no row to name. A line of nothing but blanks
  // counts as empty.
  EXPECT_EQ(messages(planOf(QStringLiteral("\n\n  \n")).errors), std::vector<QString>{QStringLiteral("0: The file is empty")});
  // The line holding just a comma is passed over, so the headers, and with them both messages, are
  // on row 2.
  EXPECT_EQ(messages(planOf(QStringLiteral(",\nCode,Stock\nA1,2")).errors),
            (std::vector<QString>{
                QStringLiteral("2: Missing required column \"Name\". Download the template to see the expected headers."),
                QStringLiteral("2: Missing required column \"RetailPrice\". Download the template to see the expected "
                               "headers.")}));
}

TEST_F(ItemBulkIOTest, RenamingByCodeWarnsAndLooseHeadersMap) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  // MRP and Price both stand for the retail price here; MRP gives the value, 60 and not 1, and
  // Price is not reported as ignored. D1 finds Plain Dosa, and the other name in that row is taken
  // as a rename, with a warning and no error.
  const ItemImportPlan plan = planOf(QStringLiteral("Item Name,Code,MRP,GST %,HSN/SAC,Price,Colour\n"
                                                    "Ghee Dosa,D1,60,5,9963,1,red\n"
                                                    " plain dosa ,,,,,,\n"));
  EXPECT_EQ(plan.ignoredHeaders, QStringList{QStringLiteral("Colour")});
  EXPECT_EQ(messages(plan.warnings),
            std::vector<QString>{QStringLiteral("2: Code \"D1\" renames \"Plain Dosa\" to \"Ghee Dosa\"")});
  ASSERT_EQ(plan.rows.size(), 1U);
  EXPECT_EQ(plan.rows[0].price, Money::fromPaise(6000));
  EXPECT_EQ(plan.rows[0].tax, 5);
  EXPECT_EQ(plan.rows[0].hsn, QStringLiteral("9963"));
  // Without code or category the second row is looked for in General, where it would be new without a price.
  EXPECT_EQ(messages(plan.errors),
            std::vector<QString>{QStringLiteral("3: \"plain dosa\": RetailPrice is missing or invalid")});
}

TEST_F(ItemBulkIOTest, AMatchByNameAndCategoryKeepsThePriceWhenItsCellIsEmpty) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  const std::int64_t dosa = itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  // Without a code the item is found by name and category together, whatever their case and with
  // blanks around the name dropped. An empty price cell means keep the old price on an update,
  // where it would be an error for a new item.
  const ItemImportResult done = applyCsv(QStringLiteral("Name,RetailPrice,Category,Tax%\n PLAIN dosa ,,tiffin,12\n"));
  EXPECT_EQ(done.updated, 1);
  EXPECT_EQ(item(dosa).price, 50);
  EXPECT_EQ(item(dosa).taxPercent, 12);
  EXPECT_EQ(item(dosa).categoryId, tiffin);
}

TEST_F(ItemBulkIOTest, ApplyWritesNewItemsWithOpeningStockMovementsAndUpdatesWithTheDifference) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  const std::int64_t dosa = itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  // The four add-ons show how a part is split: Ghee:10 into name and price, :odd stays a name as a
  // whole since nothing stands before its colon, Onion costs 0 and Less:-5 keeps its negative
  // price.
  const ItemImportResult done = applyCsv(QStringLiteral(
      "Name,Code,RetailPrice,Stock,Unlimited,Category,AddOns,Presets,Discount%\n"
      "Plain Dosa,D1,55,14,,,Ghee:10|:odd|Onion|Less:-5,,0\n"
      "Vada,V1,20,12,,Tiffin,,1=20|2:38,\n"
      "Water,W1,10,12,yes,Drinks,,,\n"));
  EXPECT_EQ(done.created, 2);
  EXPECT_EQ(done.updated, 1);
  EXPECT_EQ(done.failed, 0);

  const Item updated = item(dosa);
  EXPECT_EQ(updated.price, 55);
  EXPECT_EQ(updated.stockQty, 14);
  EXPECT_EQ(updated.categoryId, tiffin);  // the Category cell was empty
  EXPECT_EQ(updated.discountPercent, 0);
  // The movement records the difference, 14 - 10 = 4, with the new balance of 14, and not the
  // quantity in the sheet. A new item counts from zero, so Vada's movement is its full 12.
  const std::vector<StockMovement> moves = movementsOf(dosa);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0].type, QStringLiteral("import"));
  EXPECT_EQ(moves[0].change, 4);
  EXPECT_EQ(moves[0].balanceAfter, 14);
  const auto addOns = await(db->select(db->itemModifiers()).where(db->itemModifiers().itemId.equals(dosa)).get());
  ASSERT_EQ(addOns.size(), 4U);
  EXPECT_EQ(addOns[1].name, QStringLiteral(":odd"));
  EXPECT_EQ(addOns[2].extraPrice, 0);
  EXPECT_EQ(addOns[3].extraPrice, -5);

  const Item vada = itemCoded(QStringLiteral("V1"));
  EXPECT_EQ(vada.categoryId, tiffin);
  EXPECT_EQ(vada.sortOrder, 1);
  ASSERT_EQ(movementsOf(vada.id).size(), 1U);
  EXPECT_EQ(movementsOf(vada.id)[0].change, 12);
  EXPECT_EQ(await(db->select(db->itemPricePresets()).where(db->itemPricePresets().itemId.equals(vada.id)).get()).size(), 2U);

  const Item water = itemCoded(QStringLiteral("W1"));
  EXPECT_TRUE(water.unlimitedStock);
  EXPECT_EQ(water.stockQty, 12);
  EXPECT_TRUE(movementsOf(water.id).empty());
}

TEST_F(ItemBulkIOTest, TheTwoApplyOptions) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  const std::int64_t dosa = itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  const QString csv = QStringLiteral("Name,Code,RetailPrice,Stock,Category\nPlain Dosa,D1,60,30,Tiffin\nIdli,I1,30,5,Breakfast\n");

  // Without updateExisting the D1 row is neither written nor counted as updated, while Idli is
  // created along with its category Breakfast, which makes two categories.
  const ItemImportResult kept = applyCsv(csv, /*updateExisting=*/false);
  EXPECT_EQ(kept.created, 1);
  EXPECT_EQ(kept.updated, 0);
  EXPECT_EQ(item(dosa).price, 50);
  EXPECT_EQ(countRows(QStringLiteral("categories")), 2);

  // Planned anew, the sheet now finds Idli as well, hence two updates. With updateStock off the 30
  // is ignored, so the quantity stays at 10 and no movement appears.
  const ItemImportResult pricesOnly = applyCsv(csv, /*updateExisting=*/true, /*updateStock=*/false);
  EXPECT_EQ(pricesOnly.updated, 2);
  EXPECT_EQ(item(dosa).price, 60);
  EXPECT_EQ(item(dosa).stockQty, 10);
  EXPECT_TRUE(movementsOf(dosa).empty());
}

TEST_F(ItemBulkIOTest, ARowThatFailsChangesNothingOfItsItemAndTheOthersGoOn) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  const std::int64_t dosa = itemIn(tiffin, QStringLiteral("Plain Dosa"), QStringLiteral("D1"), 50, 10);
  // The trigger refuses the row's presets, so its price, its stock and its new category must be
  // undone with them or not be written at all. It names one item id, which lets Idli pass.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON item_price_presets WHEN NEW.item_id = %1 "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
           .arg(dosa));
  const ItemImportResult done = applyCsv(QStringLiteral("Name,Code,RetailPrice,Stock,Presets,Category\n"
                                                        "Plain Dosa,D1,99,40,1=99,New place\n"
                                                        "Idli,I1,30,5,,Tiffin\n"));
  EXPECT_EQ(done.failed, 1);
  EXPECT_EQ(done.created, 1);
  EXPECT_EQ(done.updated, 0);
  const Item unchanged = item(dosa);
  EXPECT_EQ(unchanged.price, 50);
  EXPECT_EQ(unchanged.stockQty, 10);
  EXPECT_EQ(unchanged.categoryId, tiffin);
  EXPECT_TRUE(movementsOf(dosa).empty());
  EXPECT_EQ(countRows(QStringLiteral("categories")), 1);
}

// Long enough for several batches of new items; the row that fails sits inside one.
QString manyNewItems(int count) {
  QString csv = QStringLiteral("Name,Code,RetailPrice,Stock,Presets,Category\n");
  // Row 8, for example, is Item 8,C8,8,1,1=8,Tiffin. The number serves as code, price and preset
  // price, so a trigger can pick one row by any of them, and the stock runs through 0 to 6.
  for (int i = 1; i <= count; ++i) csv += QStringLiteral("Item %1,C%1,%1,%2,1=%1,Tiffin\n").arg(i).arg(i % 7);
  return csv;
}

TEST_F(ItemBulkIOTest, ARowFailingAmongManyNewItemsIsLeftOutAndEveryOtherRowApplies) {
  constexpr int kRows = 1200;
  constexpr int kFailing = 701;
  // Each case lets the failure strike in a different table. The movement case has to look the id
  // up by code, since ids are handed out during the import; a preset is told by its price, which
  // belongs to one row alone.
  const struct {
    const char* what;
    const char* table;
    QString when;
  } cases[] = {
      {"the item", "items", QStringLiteral("NEW.code = 'C%1'").arg(kFailing)},
      {"its opening stock", "stock_movements",
       QStringLiteral("NEW.item_id = (SELECT id FROM items WHERE code = 'C%1')").arg(kFailing)},
      {"its presets", "item_price_presets", QStringLiteral("NEW.price = %1").arg(kFailing)},
  };
  // The plan is made once for the three cases. It stays right because each case begins with no
  // items, and because the category is created before planning and is not among the tables
  // emptied.
  const ItemImportPlan plan = [&] {
    categoryNamed(QStringLiteral("Tiffin"));
    return planOf(manyNewItems(kRows));
  }();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Clears what the case before left. Its trigger has to go too, because CREATE TRIGGER fails on
    // a name still in use.
    exec(QStringLiteral("DELETE FROM items; DELETE FROM stock_movements; DELETE FROM item_price_presets"));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(QString::fromLatin1(test.table), test.when));

    const ItemImportResult done = await(ItemBulkIO::apply(*db, plan, {}));
    EXPECT_EQ(done.created, kRows - 1);
    EXPECT_EQ(done.failed, 1);
    const std::vector<Item> all = await(db->select(db->items()).orderBy({db->items().sortOrder.asc()}).get());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows - 1));
    std::set<QString> codes;
    for (std::size_t i = 0; i < all.size(); ++i) {
      codes.insert(*all[i].code);
      // Sort orders run on without a gap over the missing row: item 700 has 700 and item 702 has
      // 701, so the failed row must not use up a number.
      EXPECT_EQ(all[i].sortOrder, static_cast<std::int64_t>(i) + 1);
    }
    EXPECT_FALSE(codes.contains(QStringLiteral("C%1").arg(kFailing)));
    EXPECT_TRUE(codes.contains(QStringLiteral("C%1").arg(kFailing - 1)));
    EXPECT_TRUE(codes.contains(QStringLiteral("C%1").arg(kFailing + 1)));
    // Every seventh item opens with no stock, so it has no movement.
    EXPECT_EQ(countRows(QStringLiteral("stock_movements")), kRows - kRows / 7 - 1);
    EXPECT_EQ(countRows(QStringLiteral("item_price_presets")), kRows - 1);
    const Item next = itemCoded(QStringLiteral("C%1").arg(kFailing + 1));
    ASSERT_EQ(movementsOf(next.id).size(), 1U);
    EXPECT_EQ(movementsOf(next.id)[0].balanceAfter, next.stockQty);
  }
}

// A notice as it is compared between two databases. It carries the item's code and the kept flag
// in place of ids, because ids need not agree between them; readAt shows whether a read mark
// outlived the import.
struct NoticeSeen {
  QString item, kind, title;
  std::optional<QString> body, route;
  bool kept = false;  // the notice the item had before, updated in place
  std::optional<QDateTime> readAt;
  bool operator==(const NoticeSeen&) const = default;
};

void PrintTo(const NoticeSeen& notice, std::ostream* out) {
  *out << notice.item.toStdString() << ": " << notice.title.toStdString() << " / "
       << notice.body.value_or("").toStdString() << (notice.kept ? " (kept)" : "");
}

// A catalogue with notices of every kind, then a sheet that moves each item
// across the stock rule and adds new ones; the same sheet applied whole or one
// row per import must leave the same notices.
class ImportStockNoticesTest : public ItemBulkIOTest {
 protected:
  // Against the seeded stock of 4, 2, 30 and 0, L1 stays low, R1 goes above the alert level of 10,
  // O1 falls to nothing and W1 rises from nothing to low. Of the new items N1 is low and N3 is
  // out; N2 has plenty, and N4 is unlimited, so its 0 raises no notice.
  static constexpr const char* kSheet =
      "Name,Code,RetailPrice,Stock,Unlimited,Category\n"
      "Stays low,L1,10,3,,Tiffin\n"
      "Restocked,R1,10,40,,Tiffin\n"
      "Runs out,O1,10,0,,Tiffin\n"
      "Was out,W1,10,5,,Tiffin\n"
      "New low,N1,10,2,,Tiffin\n"
      "New plenty,N2,10,100,,Tiffin\n"
      "New none,N3,10,0,,Tiffin\n"
      "New endless,N4,10,0,yes,Tiffin\n";

  // The notice ids before the import, by key; the first item's notice has been read.
  static std::map<QString, std::int64_t> seed(AppDatabase& on) {
    const std::int64_t tiffin =
        runTaskToCompletion(on.insert(on.categories(), CategoriesCompanion::insert(QStringLiteral("Tiffin"))));
    std::vector<std::int64_t> ids;
    for (const auto& [name, code, stock] : std::vector<std::tuple<const char*, const char*, double>>{
             {"Stays low", "L1", 4}, {"Restocked", "R1", 2}, {"Runs out", "O1", 30}, {"Was out", "W1", 0}}) {
      const ItemsCompanion record =
          ItemsCompanion::insert(QString::fromLatin1(name), tiffin, 10,
                                 {.code = std::optional<QString>(QString::fromLatin1(code)), .stockQty = stock});
      ids.push_back(runTaskToCompletion(on.insert(on.items(), record)));
      runTaskToCompletion(AppNotifier::checkItemStock(on, ids.back()));
    }
    std::map<QString, std::int64_t> before;
    for (const AppNotification& notice : runTaskToCompletion(on.select(on.appNotifications()).get())) {
      before[*notice.dedupeKey] = notice.id;
    }
    // at throws when L1 has no notice, so a broken start shows here and not as a puzzling
    // difference later. The fixed time gives both databases the same read mark.
    runTaskToCompletion(AppNotifier::markRead(on, before.at(AppNotifier::stockKey(ids.front())),
                                              QDateTime::fromSecsSinceEpoch(1'700'000'000)));
    return before;
  }

  // The key of a stock notice is six characters followed by the item id, and that id is turned
  // into the item's code, which every item here must have. kept compares the notice id with the
  // one recorded under the same key before the import, so a notice written again under a new id
  // does not count as kept.
  static std::vector<NoticeSeen> noticesOf(AppDatabase& on, const std::map<QString, std::int64_t>& before) {
    std::map<std::int64_t, QString> codes;
    for (const Item& item : runTaskToCompletion(on.select(on.items()).get())) codes[item.id] = *item.code;
    std::vector<NoticeSeen> seen;
    for (const AppNotification& notice : runTaskToCompletion(on.select(on.appNotifications()).get())) {
      const auto earlier = before.find(*notice.dedupeKey);
      seen.push_back({codes[notice.dedupeKey->mid(6).toLongLong()], notice.kind, notice.title, notice.body,
                      notice.route, earlier != before.end() && earlier->second == notice.id, notice.readAt});
    }
    // The select asks for no order, and two databases may answer differently.
    std::sort(seen.begin(), seen.end(), [](const NoticeSeen& a, const NoticeSeen& b) { return a.item < b.item; });
    return seen;
  }
};

TEST_F(ImportStockNoticesTest, OneImportLeavesTheNoticesOfApplyingRowByRow) {
  const std::map<QString, std::int64_t> before = seed(*db);
  EXPECT_EQ(await(ItemBulkIO::apply(*db, planOf(QString::fromLatin1(kSheet)), {})).failed, 0);
  const std::vector<NoticeSeen> whole = noticesOf(*db, before);

  TempAppFolder otherFolder;
  auto other = std::make_shared<AppDatabase>(openConnection(otherFolder.paths()));
  const std::map<QString, std::int64_t> otherBefore = seed(*other);
  const QStringList lines = QString::fromLatin1(kSheet).trimmed().split(u'\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // Each row gets the header again and is planned after the row before it was applied, so the
    // plan sees the database as that row left it.
    const ItemImportPlan one = await(ItemBulkIO::plan(*other, CsvText::read(lines[0] + u'\n' + lines[i])));
    EXPECT_EQ(await(ItemBulkIO::apply(*other, one, {})).failed, 0);
  }
  const std::vector<NoticeSeen> rowByRow = noticesOf(*other, otherBefore);
  await(other->close());

  EXPECT_EQ(whole, rowByRow);
  const std::vector<std::pair<QString, QString>> expected{{"L1", "Low stock: Stays low"},
                                                          {"N1", "Low stock: New low"},
                                                          {"N3", "Out of stock: New none"},
                                                          {"O1", "Out of stock: Runs out"},
                                                          {"W1", "Low stock: Was out"}};
  ASSERT_EQ(whole.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(whole[i].item, expected[i].first);
    EXPECT_EQ(whole[i].title, expected[i].second);
  }
  EXPECT_TRUE(whole[0].kept);
  // The text now says 3 where the stock was 4, yet the notice is the same one and stays read: an
  // item that was low and is low still must not turn up as unread again.
  EXPECT_EQ(whole[0].body, QStringLiteral("3 nos left (alert at 10)"));
  EXPECT_TRUE(whole[0].readAt);
}
// An items file as shops and spreadsheets make it, and the plan it must give.
struct FileForm {
  const char* form;
  QByteArray csv;         // the file's bytes, or
  const char* openpyxl;   // the lines that fill `ws` of a new openpyxl workbook
  QStringList plan;
};

void PrintTo(const FileForm& form, std::ostream* out) { *out << form.form; }

// What a plan holds, a line each: where the headers were, then rows, errors and warnings.
QStringList describedPlan(const ItemImportPlan& plan) {
  QStringList lines{QStringLiteral("headers row %1%2").arg(plan.headerRow).arg(plan.encoding.isEmpty() ? QString()
                                                                                  : QStringLiteral(", ") + plan.encoding)};
  for (const ItemImportRow& row : plan.rows) {
    // The three texts go in with a single arg call, which does not look for places inside what it
    // has just put in; chained calls would take a %2 in a name for one.
    QString line = QStringLiteral("row %1 %2 (%3)").arg(QString::number(row.rowNumber), row.name, row.category);
    if (row.price) line += u' ' + QString::fromStdString(row.price->decimalText());
    if (row.tax) line += QStringLiteral(", tax %1").arg(*row.tax);
    if (row.stock) line += QStringLiteral(", stock %1").arg(*row.stock);
    lines << line;
  }
  for (const ItemImportIssue& issue : plan.errors) lines << QStringLiteral("error row %1: %2").arg(issue.row).arg(issue.message);
  for (const ItemImportIssue& issue : plan.warnings) {
    lines << QStringLiteral("warning row %1: %2").arg(issue.row).arg(issue.message);
  }
  return lines;
}

// The workbook openpyxl saves after running `fill` on its first sheet.
QByteArray openpyxlWorkbook(const char* fill) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("form.xlsx"));
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys, datetime, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n") +
                                          QString::fromUtf8(fill) + QStringLiteral("\nwb.save(sys.argv[1])"),
                path});
  python.waitForFinished(60000);
  QFile file(path);
  // ADD_FAILURE is used because the fatal ASSERT macros need a function returning void. The read
  // that follows then gives empty bytes.
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << python.readAllStandardError().toStdString();
  return file.readAll();
}

// WithParamInterface adds the parameter to a fixture that is a GoogleTest class already;
// TestWithParam would bring in ::testing::Test a second time.
class ImportFileFormTest : public ItemBulkIOTest, public ::testing::WithParamInterface<FileForm> {};

TEST_P(ImportFileFormTest, GivesItsPlan) {
  const FileForm& form = GetParam();
  const bool xlsx = form.openpyxl != nullptr;
  const QByteArray bytes = xlsx ? openpyxlWorkbook(form.openpyxl) : form.csv;
  EXPECT_EQ(describedPlan(await(ItemBulkIO::plan(*db, ItemBulkIO::readGridNow(bytes, xlsx)))), form.plan);
}

const QString kLongCategory(101, u'c');

// Rows keep the numbers of the file: with title rows or blank lines above, the headers are row 3
// and the first item is row 4. In the ';' form 1.200 is twelve hundred and 10,5 is ten and a half,
// while 12.5 is refused. A tax of 0.18 formatted as a percentage gives 18. The merged category
// C4:C6 counts for each of its three rows. The codes x%2 and X%2 repeat each other, and the
// message must quote the %2 as it stands.
INSTANTIATE_TEST_SUITE_P(
    ShopsFiles, ImportFileFormTest,
    ::testing::Values(
        FileForm{"prices as shops write them",
                 "Name,RetailPrice,Tax%,Stock\nRs space,Rs. 50,5%,2\nRs dot,Rs.120,18,1.5\n"
                 "Rupee sign,\"\u20b91,25,000.50\",,\nWestern grouping,\"125,000.50\",,\nWhole rupees,50/-,,\n",
                 nullptr,
                 {"headers row 1, UTF-8", "row 2 Rs space (General) 50.00, tax 5, stock 2",
                  "row 3 Rs dot (General) 120.00, tax 18, stock 1.5", "row 4 Rupee sign (General) 125000.50",
                  "row 5 Western grouping (General) 125000.50", "row 6 Whole rupees (General) 50.00"}},
        FileForm{"every other number is an issue of its row",
                 "Name,RetailPrice,Stock,Tax%,Discount%,WholesalePrice\nExponent,1e3,,,,\n"
                 "Comma in a comma file,\"10,5\",,,,\nPaise beyond two,10.505,,,,\nStock beyond three,10,1.2345,,,\n"
                 "Rate beyond two,10,,5.125,,\nToo dear,\"1,00,00,00,000\",,,,\nBelow zero,-5,,,,\n"
                 "Tax over,10,,101,,\nDiscount over,10,,,120,\nNegative wholesale,10,,,,-1\n",
                 nullptr,
                 {"headers row 1, UTF-8", "error row 2: \"Exponent\": RetailPrice \"1e3\" is not a number",
                  "error row 3: \"Comma in a comma file\": RetailPrice \"10,5\" is not a number",
                  "error row 4: \"Paise beyond two\": RetailPrice \"10.505\" has more than 2 decimals",
                  "error row 5: \"Stock beyond three\": Stock \"1.2345\" has more than 3 decimals",
                  "error row 6: \"Rate beyond two\": Tax% \"5.125\" has more than 2 decimals",
                  "error row 7: \"Too dear\": RetailPrice \"1,00,00,00,000\" is larger than the register takes",
                  "error row 8: \"Below zero\": RetailPrice is missing or invalid",
                  "error row 9: \"Tax over\": Tax% must be 0\u2013100",
                  "error row 10: \"Discount over\": Discount% must be 0\u2013100",
                  "error row 11: \"Negative wholesale\": WholesalePrice cannot be negative"}},
        FileForm{"a ';' file with decimal commas",
                 "Name;RetailPrice;Stock\nTwelve hundred;1.200;2,5\nTen and a half;10,5;\nPoint in a comma file;12.5;\n",
                 nullptr,
                 {"headers row 1, UTF-8", "row 2 Twelve hundred (General) 1200.00, stock 2.5",
                  "row 3 Ten and a half (General) 10.50",
                  "error row 4: \"Point in a comma file\": RetailPrice \"12.5\" is not a number"}},
        FileForm{"a spreadsheet's CSV in Windows-1252", "Name,RetailPrice\r\nCaf\xe9 Latte,120\r\n", nullptr,
                 {"headers row 1, Windows-1252", "row 2 Caf\u00e9 Latte (General) 120.00"}},
        FileForm{"a byte-order mark, Windows line ends, blank lines, Hindi and Tamil",
                 "\xEF\xBB\xBF\r\n\r\nName,RetailPrice,Category\r\n\u091a\u093e\u092f,10,\u092a\u0947\u092f\r\n"
                 "\u0ba4\u0bc7\u0ba8\u0bc0\u0bb0\u0bcd,12,\r\n",
                 nullptr,
                 {"headers row 3, UTF-8", "row 4 \u091a\u093e\u092f (\u092a\u0947\u092f) 10.00",
                  "row 5 \u0ba4\u0bc7\u0ba8\u0bc0\u0bb0\u0bcd (General) 12.00"}},
        FileForm{"title rows above the headers",
                 "Ganesh Stores \u2014 price list,,\nMarch 2025,,\nItem Name,MRP,Category\nTea,10,Drinks\n", nullptr,
                 {"headers row 3, UTF-8", "row 4 Tea (Drinks) 10.00"}},
        FileForm{"a category over 100 characters", ("Name,RetailPrice,Category\nTea,10," + kLongCategory + "\n").toUtf8(),
                 nullptr,
                 {"headers row 1, UTF-8",
                  "error row 2: \"Tea\": Category \"" + kLongCategory + "\" is longer than 100 characters"}},
        FileForm{"a code holding %2", "Name,Code,RetailPrice\nA,x%2,1\nB,X%2,2\n", nullptr,
                 {"headers row 1, UTF-8", "row 2 A (General) 1.00", "error row 3: Code \"X%2\" repeats row 2"}},
        FileForm{"a user's own apostrophe", "Name,RetailPrice\n'-5 off,10\n", nullptr,
                 {"headers row 1, UTF-8", "row 2 '-5 off (General) 10.00"}},
        FileForm{"XLSX cells that hold no number, in the sheet's own rows",
                 nullptr,
                 "ws.append(['Name', 'RetailPrice', 'Tax%', 'Category'])\n"
                 "ws.append(['Tea', 10, 5, 'Drinks'])\n"
                 "ws['A5'] = 'Sugar 1kg'; ws['B5'] = '#DIV/0!'\n"
                 "ws['A6'] = 'Dated'; ws['B6'] = datetime.datetime(2025, 1, 5, 10, 30)\n"
                 "ws['A7'] = 'Formula tax'; ws['B7'] = 20; ws['C7'] = '=B7*0.05'\n"
                 "ws['A8'] = 'Percent tax'; ws['B8'] = 30; ws['C8'] = 0.18; ws['C8'].number_format = '0%'\n"
                 "ws['A9'] = 'True price'; ws['B9'] = True\n"
                 "ws['A10'] = 'Computed'; ws['B10'] = 117.99999999999999\n",
                 {"headers row 1", "row 2 Tea (Drinks) 10.00, tax 5", "row 8 Percent tax (General) 30.00, tax 18",
                  "row 10 Computed (General) 118.00",
                  "error row 5: \"Sugar 1kg\": RetailPrice holds the spreadsheet error #DIV/0!",
                  "error row 6: \"Dated\": RetailPrice holds a date (2025-01-05 10:30), not a number",
                  "error row 7: \"Formula tax\": Tax% is a formula saved without its value: open the file in the "
                  "spreadsheet, save it and import it again",
                  "error row 9: \"True price\": RetailPrice holds TRUE, not a number"}},
        FileForm{"XLSX with a merged title above the headers and merged category cells",
                 nullptr,
                 "ws['A1'] = 'Ganesh Stores price list'; ws.merge_cells('A1:C1')\n"
                 "ws['A3'], ws['B3'], ws['C3'] = 'Name', 'RetailPrice', 'Category'\n"
                 "for r, (n, p) in enumerate([('Rice', 60), ('Dal', 120), ('Salt', 20)], start=4):\n"
                 "    ws.cell(r, 1, n); ws.cell(r, 2, p)\n"
                 "ws['C4'] = 'Grocery'; ws.merge_cells('C4:C6')\n",
                 {"headers row 3", "row 4 Rice (Grocery) 60.00", "row 5 Dal (Grocery) 120.00",
                  "row 6 Salt (Grocery) 20.00"}}));

// What the register exports reads back as it was: names a spreadsheet would
// run as formulas, a user's own "'", stock that summed to 9.700000000000001.
TEST_F(ItemBulkIOTest, AnExportReadsBackExactly) {
  const std::int64_t tiffin = categoryNamed(QStringLiteral("Tiffin"));
  // In doubles 0.1 + 0.2 is 0.30000000000000004 and the stock is 9.700000000000001; they must come
  // back as 30 paise and 9.7. The name and the code both begin like formulas, so the CSV carries
  // them with a guard.
  itemIn(tiffin, QStringLiteral("-5 off"), QStringLiteral("=A1"), 0.1 + 0.2, 10 - 0.1 - 0.2);
  // This name has the user's own apostrophe before a minus. The CSV puts a second one in front,
  // and just that one may come off again.
  itemIn(tiffin, QStringLiteral("'-5 off"), QStringLiteral("'x"), 12.5, 3);
  for (const bool xlsx : {false, true}) {
    SCOPED_TRACE(xlsx ? "XLSX" : "CSV");
    const QByteArray bytes = xlsx ? await(ItemBulkIO::exportXlsx(*db, nullptr))
                                  : await(ItemBulkIO::exportCsv(*db, nullptr)).toUtf8();
    const ItemImportPlan plan = await(ItemBulkIO::plan(*db, ItemBulkIO::readGridNow(bytes, xlsx)));
    EXPECT_TRUE(plan.errors.empty()) << describedPlan(plan).join(u'\n').toStdString();
    EXPECT_TRUE(plan.warnings.empty()) << describedPlan(plan).join(u'\n').toStdString();
    ASSERT_EQ(plan.updateCount(), 2);
    std::map<QString, ItemImportRow> byCode;
    for (const ItemImportRow& row : plan.rows) byCode[row.code.value_or(QString())] = row;
    // operator[] would add an empty row for a missing code, so both codes are asserted before it
    // is used.
    ASSERT_TRUE(byCode.contains(QStringLiteral("=A1")) && byCode.contains(QStringLiteral("'x")));
    EXPECT_EQ(byCode[QStringLiteral("=A1")].name, QStringLiteral("-5 off"));
    EXPECT_EQ(byCode[QStringLiteral("=A1")].price, Money::fromPaise(30));
    EXPECT_EQ(byCode[QStringLiteral("=A1")].stock, 9.7);
    EXPECT_EQ(byCode[QStringLiteral("'x")].name, QStringLiteral("'-5 off"));
  }
}

// The limits of the XLSX reader keep crafted files out, not the register's
// own export: 200,000 items of it, every column filled, read back whole.
TEST(ItemSheetLimitsTest, TheRegistersOwnExportOfTwoHundredThousandItemsReadsBack) {
  constexpr int kItems = 200'000;
  // The header record comes from the template, so the columns are those of the item sheet. 200,001
  // rows of 18 cells make about 3.6 million cells, under the limit of 10 million.
  std::vector<SheetRow> rows{ItemBulkIO::templateRows().front()};
  rows.reserve(kItems + 1);
  for (int i = 0; i < kItems; ++i) {
    rows.push_back({QStringLiteral("Sona Masoori Rice 25 kg bag %1").arg(i), QStringLiteral("890%1").arg(i, 10, 10, QChar(u'0')),
                    QStringLiteral("Grocery %1").arg(i % 40), 1250.5, 1180.0, 1100.25, 12.5, QStringLiteral("no"), 5.0,
                    5.0, QStringLiteral("1006"), QStringLiteral("yes"), QStringLiteral("KGS"), 2.5, 10.0,
                    QStringLiteral("yes"), QStringLiteral("Extra bag:5"), QStringLiteral("0.5=650|1=1250")});
  }
  const QByteArray xlsx = ItemBulkIO::rowsToXlsx(rows);
  const SheetGrid grid = ItemBulkIO::readGridNow(xlsx, true);
  ASSERT_EQ(grid.rows.size(), static_cast<std::size_t>(kItems) + 1);
  // The header is row 1, so the last item is row 200,001; its number and its name together show
  // that the end of the sheet arrived in its place.
  EXPECT_EQ(grid.rows.back().number, kItems + 1);
  EXPECT_EQ(grid.rows.back().cells.front().toString(), QStringLiteral("Sona Masoori Rice 25 kg bag %1").arg(kItems - 1));
  EXPECT_EQ(grid.rows.back().cells.size(), kItemColumnCount);
}

TEST_F(ItemBulkIOTest, ACancelledImportWritesNothing) {
  std::vector<std::size_t> seen;
  // Declared before it is given its callback, because the callback has to call cancel on this same
  // object and holds it by reference.
  BulkProgress progress;
  progress = BulkProgress([&seen, &progress](std::size_t done, std::size_t) {
    seen.push_back(done);
    if (done == 2) progress.cancel();
  });
  const ItemImportPlan plan = planOf(QStringLiteral("Name,RetailPrice,Stock\nA,1,1\nB,2,2\nC,3,3\nD,4,4\n"));
  EXPECT_THROW(await(ItemBulkIO::apply(*db, plan, {.progress = progress})), BulkCancelled);
  // Progress starts at 0 and then reports the count after each row. The cancel at 2 stops the
  // import before the third row, and nothing of the first two may remain, nor of their category. A
  // row that fails is left out alone, but a cancel takes back the whole import.
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(countRows(QStringLiteral("items")), 0);
  EXPECT_EQ(countRows(QStringLiteral("categories")), 0);
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
}

// A sheet of a million rows takes seconds to plan: the window goes on meanwhile. The first row's step asks the UI
// thread for an answer, which it can give only when the plan is not holding it.
TEST_F(ItemBulkIOTest, TheUiThreadAnswersWhileTheRowsArePlanned) {
  // Shared, because the queued call may still run after the test has given up waiting and its
  // locals are gone.
  auto answered = std::make_shared<std::promise<void>>();
  std::future<void> answer = answered->get_future();
  bool answeredMidway = false;
  const BulkProgress progress([&](std::size_t done, std::size_t) {
    if (done != 2) return;
    // A queued connection runs the call in the event loop of the application's thread. If the rows
    // were planned on that thread, the wait would block the loop, end after 10 seconds and leave
    // answeredMidway false. A promise can be set once, so a single step asks.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [answered] { answered->set_value(); }, Qt::QueuedConnection);
    answeredMidway = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  });
  const ItemImportPlan plan =
      await(ItemBulkIO::plan(*db, CsvText::read(QStringLiteral("Name,RetailPrice\nA,1\nB,2\nC,3\n")), progress));
  EXPECT_TRUE(answeredMidway);
  EXPECT_EQ(plan.rows.size(), 3U);
}

TEST_F(ItemBulkIOTest, SemicolonFileWithDecimalCommasAndBomImports) {
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF\n\nName;RetailPrice;Code;Stock\nTea;10,5;00123;2,5\n");
  const ItemImportPlan plan = await(ItemBulkIO::plan(*db, ItemBulkIO::readGridNow(bytes, false)));
  ASSERT_EQ(plan.rows.size(), 1U);
  EXPECT_EQ(plan.rows[0].rowNumber, 4);  // the file's fourth line
  await(ItemBulkIO::apply(*db, plan, {}));
  const Item tea = itemCoded(QStringLiteral("00123"));
  EXPECT_EQ(tea.price, 10.5);
  EXPECT_EQ(tea.stockQty, 2.5);
}

TEST_F(ItemBulkIOTest, AnOpenpyxlWorkbookImports) {
  QFile file(QStringLiteral(INVENTORY_FIXTURES "/items_openpyxl.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const ItemImportPlan plan = await(ItemBulkIO::plan(*db, ItemBulkIO::readGridNow(file.readAll(), true)));
  EXPECT_EQ(plan.ignoredHeaders, QStringList{QStringLiteral("Colour")});
  EXPECT_EQ(messages(plan.warnings), std::vector<QString>{QStringLiteral("5: \"Idli\": HSN \"12\" is not 4\u20138 digits")});
  EXPECT_EQ(await(ItemBulkIO::apply(*db, plan, {})).created, 3);
  const Item dosa = itemCoded(QStringLiteral("00123"));
  EXPECT_EQ(dosa.price, 80.5);
  EXPECT_TRUE(dosa.unlimitedStock);
}

}  // namespace
}  // namespace morvado::testing
