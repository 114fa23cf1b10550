/*
 * Checks the text of the custom CSV reports and the names of their files. Reports are compared as
 * whole strings, so columns, row order, number formats, quoting and line ends are fixed together,
 * and a change to one of them means changing the expected text. Sales are stored through the
 * fixture, while categories, items and customers are inserted directly. Rows are separated by
 * CRLF, with none after the last.
 */
#include "reports/sales_database.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/customers_table.h"
#include "features/reports/data/custom_report_export.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class CustomReportExportTest : public SalesDatabaseTest {
 protected:
  // Builds the report from what the database holds at the time of the call, so a test stores its
  // data first.
  QString csv(CustomReportType type) { return await(CustomReportExport::buildCsv(*db, type, march)); }

  const ReportRange march = ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31), india);
};

TEST_F(CustomReportExportTest, TheBillsReportHasEveryBillAndMarksTheVoidedOnes) {
  addSale({.at = at(4, 9, 5),
           .lines = {{.total = 100}},
           .tax = 4.76,
           .billNumber = 12,
           .customerName = QStringLiteral("Rao, K.")});
  // The name starts with "=", which a spreadsheet would take for a formula, so the report puts an
  // apostrophe before it. Its own quotes are then doubled and the field is quoted.
  const std::int64_t voided = addSale({.at = at(5, 18, 30),
                                       .lines = {{.total = 50}},
                                       .archived = true,
                                       .voided = true,
                                       .customerName = QStringLiteral("=HYPERLINK(\"x\")")});
  // The bill was stored as archived, so the update has to name archived_bills.
  exec(QStringLiteral("UPDATE archived_bills SET void_reason = 'Wrong items billed', order_type = 'dine_in', "
                      "table_label = 'T2' WHERE id = ") +
       QString::number(voided));

  EXPECT_EQ(csv(CustomReportType::bills),
            QStringLiteral("Bill_ID,Bill_Number,Date,Total,Tax,Discount,Payment_Mode,Customer,Phone,Modified,Status,"
                           "Void_Reason,Staff,Order_Type,Table\r\n"
                           "2,2,2025-03-05 18:30,50.00,0.00,0.00,Cash,\"'=HYPERLINK(\"\"x\"\")\",,no,VOID,"
                           "Wrong items billed,,dine_in,T2\r\n"
                           "1,12,2025-03-04 09:05,100.00,4.76,0.00,Cash,\"Rao, K.\",,no,active,,,,"));
}

TEST_F(CustomReportExportTest, LineAndSalesReportsLeaveVoidedBillsOut) {
  // Price is the line total divided by the quantity: 90 / 1.5 = 60.00 for Rice and 40 / 2 = 20.00
  // for Tea. Money has two decimals, while quantities keep only the digits they need.
  addSale({.at = at(3, 10),
           .lines = {{.name = QStringLiteral("Rice"),
                      .quantity = 1.5,
                      .total = 90,
                      .taxPercent = 5,
                      .hsn = QStringLiteral("1006"),
                      .discountPercent = 2.5},
                     {.name = QStringLiteral("Tea"), .quantity = 2, .total = 40}},
           .paymentMode = QStringLiteral("UPI")});
  // If this voided bill counted, Tea would come to 11 sold for 220.00 and 4 March would get a row
  // of its own.
  addSale({.at = at(4, 10), .lines = {{.name = QStringLiteral("Tea"), .quantity = 9, .total = 180}}, .voided = true});

  EXPECT_EQ(csv(CustomReportType::billItems),
            QStringLiteral("Bill_ID,Date,Item,Price,Qty,Tax_Pct,Discount_Pct,Discount_Amount,HSN,Line_Total\r\n"
                           "1,2025-03-03 10:00,Rice,60.00,1.5,5.00,2.50,0.00,1006,90.00\r\n"
                           "1,2025-03-03 10:00,Tea,20.00,2,0.00,0.00,0.00,,40.00"));
  EXPECT_EQ(csv(CustomReportType::dailySales), QStringLiteral("Date,Revenue\r\n2025-03-03,130.00"));
  EXPECT_EQ(csv(CustomReportType::paymentBreakdown), QStringLiteral("Payment_Mode,Bill_Count,Total\r\nUPI,1,130.00"));
  EXPECT_EQ(csv(CustomReportType::itemSales),
            QStringLiteral("Item,Quantity_Sold,Revenue\r\nRice,1.5,90.00\r\nTea,2,40.00"));
  // A report with no rows is still its header, without a line end.
  EXPECT_EQ(csv(CustomReportType::categorySales), QStringLiteral("Category,Revenue"));
}

TEST_F(CustomReportExportTest, MasterDataListsQuoteWhatTheShopTyped) {
  const std::int64_t drinks =
      await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Drinks"))));
  // The last argument of at() is the month, so this is 1 January 2025. The fixed time gives the
  // categories report a date that can be written down.
  const std::int64_t old = await(db->insert(
      db->categories(),
      CategoriesCompanion::insert(QStringLiteral("Old stock"), {.isActive = false, .createdAt = at(1, 12, 0, 1)})));
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Lassi"), drinks, 30,
                                                       {.code = QStringLiteral("L1"), .stockQty = 12.0})));
  // The category is inactive, yet the inventory still shows its name.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Candle"), old, 5, {.unlimitedStock = true})));
  // No category has id 99, so the item is listed as Uncategorized instead of being lost. Negative
  // stock is written as it is.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Ghost"), 99, 1.5, {.stockQty = -2.0})));
  // An inactive item is left out of the inventory, whereas an inactive category stays in its own
  // list with "no" under Active.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Gone"), drinks, 1, {.isActive = false})));
  // The phone's leading plus gets an apostrophe, as "=" does, but needs no quotes. The notes do:
  // they hold quotes, which are doubled, and a line break, which stays inside the field.
  await(
      db->insert(db->customers(), CustomersCompanion::insert(QStringLiteral("Meena"), QStringLiteral("+91 98400 11111"),
                                                             {.notes = QStringLiteral("Says \"hi\"\nevery day"),
                                                              .totalSpend = 1234.5,
                                                              .visitCount = 3,
                                                              .createdAt = at(2, 23, 30, 1)})));

  EXPECT_EQ(csv(CustomReportType::inventory),
            QStringLiteral("Name,Code,Category,Price,Stock,Unlimited_Stock,Tax_Pct,HSN,Discount_Pct,Discount_Amount\r\n"
                           "Lassi,L1,Drinks,30.00,12,no,0.00,,0.00,0.00\r\n"
                           "Candle,,Old stock,5.00,0,yes,0.00,,0.00,0.00\r\n"
                           "Ghost,,Uncategorized,1.50,-2,no,0.00,,0.00,0.00"));
  EXPECT_EQ(csv(CustomReportType::customers),
            QStringLiteral("Name,Phone,Email,Address,Total_Spend,Visit_Count,Created,Notes\r\n"
                           "Meena,'+91 98400 11111,,,1234.50,3,2025-01-02,\"Says \"\"hi\"\"\nevery day\""));
  // Drinks was inserted without a creation time and gets the current one, so its date is worked
  // out here in the zone the report uses.
  const QString created = QDateTime::currentDateTime().toTimeZone(india).toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(csv(CustomReportType::categories),
            QStringLiteral("ID,Name,Active,Created\r\n%1,Drinks,yes,%2\r\n%3,Old stock,no,2025-01-01")
                .arg(drinks)
                .arg(created)
                .arg(old));
}

TEST_F(CustomReportExportTest, FilesAreNamedByTheRangeOrByToday) {
  // A day outside January, so a name that took the wrong one of the two dates would show. Sales
  // reports carry the range; lists such as the inventory carry the day of export.
  const QDate today(2025, 2, 5);
  const ReportRange january = ReportRange::days(QDate(2025, 1, 1), QDate(2025, 1, 31), india);
  EXPECT_EQ(CustomReportExport::fileBaseName(CustomReportType::bills, january, today),
            QStringLiteral("bills_20250101_20250131"));
  EXPECT_EQ(CustomReportExport::fileBaseName(CustomReportType::inventory, january, today),
            QStringLiteral("inventory_20250205"));
  EXPECT_EQ(CustomReportExport::multiExportZipName(january), QStringLiteral("custom_reports_20250101_20250131.zip"));
  // A range of one day still writes both ends.
  EXPECT_EQ(ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 1), india).dateStamp(),
            QStringLiteral("20250301_20250301"));

  // Asked for in another order than the result: the reports come back in their own fixed order,
  // with bills first and categories last.
  const std::vector<BuiltReport> built = await(CustomReportExport::buildSelected(
      *db, {CustomReportType::categories, CustomReportType::hsnTax, CustomReportType::bills}, january, today));
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built[0].name, QStringLiteral("bills_20250101_20250131.csv"));
  EXPECT_EQ(built[1].name, QStringLiteral("hsn_tax_20250101_20250131.csv"));
  // The database holds no sales here, so this also shows that an empty report is built with its
  // header.
  EXPECT_TRUE(built[1].csv.startsWith(QStringLiteral("HSN_SAC,")));
  EXPECT_EQ(built[2].name, QStringLiteral("categories_20250205.csv"));
}

}  // namespace
}  // namespace morvado::testing
