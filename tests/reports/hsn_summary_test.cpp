/*
 * Checks the tax summary by HSN code in its three forms: the rows of the query, the CSV and the
 * workbook. Sales with known rates go in, and the expected figures follow from taking the tax out
 * of totals that include it: taxable = total / (1 + rate / 100). Lines are grouped by code across
 * live and archived bills, voided bills are left out, and lines without a code share one row.
 */
#include "reports/sales_database.h"
#include "reports/workbook_reading.h"

#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/data/gst_hsn_export.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvado {
namespace testing {
namespace {

class HsnSummaryTest : public SalesDatabaseTest {
 protected:
  const ReportRange march = ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31), india);
};

// Each line counts as its bill stored it: its part of the bill's total and of the bill's tax once the bill discount
// is spread over the lines, so the summary's tax is the bills' own. 354 of milk at 18 % inside on a bill of 318.60,
// which stored 48.60 of tax, is 270 taxable and 48.60 tax.
TEST_F(HsnSummaryTest, RowsAreNetOfInclusiveTaxAndTheBillDiscountAndKeepWeights) {
  // The lines add up to 354 and the bill to 318.60, so each line counts at 0.9: 106.20 and 212.40,
  // which is 90 and 180 taxable with 16.20 and 32.40 tax. The spaces around Curd's code are
  // trimmed, so both lines land in one row with quantity 6.
  addSale({.at = at(3, 10),
           .lines = {{.name = QStringLiteral("Milk"),
                      .quantity = 2,
                      .total = 118,
                      .taxPercent = 18,
                      .hsn = QStringLiteral("0401")},
                     {.name = QStringLiteral("Curd"),
                      .quantity = 4,
                      .total = 236,
                      .taxPercent = 18,
                      .hsn = QStringLiteral(" 0401 ")}},
           .total = 318.60,
           .tax = 48.60});
  addSale({.at = at(4, 10),
           .lines = {{.name = QStringLiteral("Rice"),
                      .quantity = 1.5,
                      .total = 105,
                      .taxPercent = 5,
                      .hsn = QStringLiteral("1006")},
                     {.name = QStringLiteral("Bag"), .total = 10}},
           .archived = true});
  // With the archived bill, Rice comes to 105 + 119 = 224, which is 213.33 taxable and 10.67 tax,
  // and 1.5 + 1.7 = 3.2 in quantity. Cover's code is only spaces and counts as none, so it joins
  // Bag under Unassigned: 10 + 2 = 12.
  addSale({.at = at(5, 10),
           .lines = {{.name = QStringLiteral("Rice"),
                      .quantity = 1.7,
                      .total = 119,
                      .taxPercent = 5,
                      .hsn = QStringLiteral("1006")},
                     {.name = QStringLiteral("Cover"), .total = 2, .hsn = QStringLiteral("  ")}}});
  // Voided, so its 590 must not appear under 0401.
  addSale({.at = at(6, 10),
           .lines = {{.name = QStringLiteral("Milk"), .total = 590, .taxPercent = 18, .hsn = QStringLiteral("0401")}},
           .voided = true});

  EXPECT_EQ(await(BillStorageQueries::hsnSummaryInRange(*db, march)),
            (std::vector<HsnSummaryRow>{
                {QStringLiteral("0401"), 6, rupees("270.00"), rupees("48.60"), rupees("318.60"), 18},
                {QStringLiteral("1006"), 3.2, rupees("213.33"), rupees("10.67"), rupees("224.00"), 5},
                {QStringLiteral("Unassigned"), 2, rupees("12.00"), rupees("0.00"), rupees("12.00"), 0}}));
}

// Read in halves on both report readers, a code sold on both sides of the middle adds up across them, and a bill at
// the very second of the middle counts once. The rates add up exactly: three lines at 0.1 % average to 0.1.
TEST_F(HsnSummaryTest, ReadInHalvesACodeOnBothSidesAddsUpAndTheMiddleBillCountsOnce) {
  // The first second of the second half. The first half ends there without including it.
  const QDateTime middle = QDateTime::fromSecsSinceEpoch(halvesOf(march).second.fromSeconds(), india);
  // Stores the tax contained in the total, rounded to two decimals: 100.10 at 0.1 % holds 100.10 *
  // 0.1 / 100.1 = 0.10.
  const auto sale = [this](const QDateTime& when, double total, bool archived = false) {
    addSale({.at = when,
             .lines = {{.name = QStringLiteral("Bar"), .total = total, .taxPercent = 0.1, .hsn = QStringLiteral("7108")}},
             .tax = std::round(total * 0.1 / 100.1 * 100) / 100,
             .archived = archived});
  };
  sale(at(2, 10), 100.10);
  sale(middle, 200.20);
  // One second before the middle, and archived, so it belongs to the first half. The three totals
  // make 600.60; a middle bill read twice would give 800.80 and a quantity of 4.
  sale(middle.addSecs(-1), 300.30, true);
  // Sold in the second half alone, so a code missing from one half must still get its row.
  addSale({.at = at(31, 23, 59), .lines = {{.name = QStringLiteral("Rice"), .total = 105, .taxPercent = 5, .hsn = QStringLiteral("1006")}},
           .tax = 5});

  // Two readers are passed so that the halves can be read side by side. 7108 stands before 1006,
  // so the rows do not go by code.
  EXPECT_EQ(await(BillStorageQueries::hsnSummaryInRange({db->reports(), db->reportsBeside()}, march)),
            (std::vector<HsnSummaryRow>{
                {QStringLiteral("7108"), 3, rupees("600.00"), rupees("0.60"), rupees("600.60"), 0.1},
                {QStringLiteral("1006"), 1, rupees("100.00"), rupees("5.00"), rupees("105.00"), 5}}));
}

TEST_F(HsnSummaryTest, TheCsvWritesTwoDecimalsAndQuotesWhereAFieldNeedsIt) {
  // Before any sale is stored, the CSV is the header alone.
  EXPECT_EQ(await(GstCsvExport::buildCsv(*db, march)),
            QStringLiteral("HSN_SAC,Tax_Rate_Pct,Quantity,Taxable_Value,Tax_Amount_Calculated,Line_Total_Inclusive"));

  // The rates 0.25 % and 0 % average to 0.125, written 0.13.
  addSale(
      {.at = at(3, 10),
       .lines = {{.name = QStringLiteral("Gold"), .total = 100.25, .taxPercent = 0.25, .hsn = QStringLiteral("7113")},
                 {.name = QStringLiteral("Box"), .total = 40, .hsn = QStringLiteral("7113")},
                 {.name = QStringLiteral("Odd"), .total = 3, .hsn = QStringLiteral("99,01")},
                 {.name = QStringLiteral("Loose"), .quantity = 2, .total = 1.5}}});
  // Gold is 100.25 / 1.0025 = 100.00 taxable and 0.25 tax, and Box adds 40 untaxed. The rate is
  // averaged over lines, not weighted by amount, which would give 0.18. The code with a comma is
  // quoted, and lines without a code are UNASSIGNED here, in capitals unlike in the query's rows.
  EXPECT_EQ(await(GstCsvExport::buildCsv(*db, march)),
            QStringLiteral("HSN_SAC,Tax_Rate_Pct,Quantity,Taxable_Value,Tax_Amount_Calculated,Line_Total_Inclusive\r\n"
                           "7113,0.13,2,140.00,0.25,140.25\r\n"
                           "\"99,01\",0.00,1,3.00,0.00,3.00\r\n"
                           "UNASSIGNED,0.00,2,1.50,0.00,1.50"));
}

TEST_F(HsnSummaryTest, TheWorkbookHasOneSheetOfPlainNumbers) {
  addSale({.at = at(3, 10),
           .lines = {{.name = QStringLiteral("Milk"),
                      .quantity = 1.5,
                      .total = 118,
                      .taxPercent = 18,
                      .hsn = QStringLiteral("0401")},
                     {.name = QStringLiteral("Pin"), .total = 1}}});
  const nlohmann::json book = readWorkbook(await(GstExcelExport::buildXlsx(*db, march)));
  // Asserted first, since the checks below index the first sheet.
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0]["name"], "GST_HSN");
  const nlohmann::json& cells = book[0]["cells"];
  const std::vector<std::string> header{
      "HSN_SAC", "Tax_Rate_Pct", "Quantity", "Taxable_Value", "Tax_Amount_Calculated", "Line_Total_Inclusive",
  };
  for (std::size_t c = 0; c < header.size(); ++c) {
    // Builds the cell names A1 to F1 from the column index; one letter is enough for up to 26
    // columns.
    const nlohmann::json& cell = cells[std::string(1, static_cast<char>('A' + c)) + "1"];
    EXPECT_EQ(cell["value"], header[c]);
    // The header has no bold and no fill: this sheet is plain data.
    EXPECT_FALSE(cell["bold"]);
    EXPECT_TRUE(cell["fill"].is_null());
  }
  // The code is stored as text, because a number would lose its leading zero. The figures below
  // are stored as numbers, so a spreadsheet can add them up.
  EXPECT_EQ(cells["A2"]["value"], "0401");
  EXPECT_EQ(cells["B2"]["value"], 18);
  EXPECT_EQ(cells["C2"]["value"], 1.5);
  EXPECT_EQ(cells["D2"]["value"], 100);
  EXPECT_EQ(cells["E2"]["value"], 18);
  EXPECT_EQ(cells["F2"]["value"], 118);
  EXPECT_EQ(cells["A3"]["value"], "UNASSIGNED");
  EXPECT_TRUE(book[0]["widths"].empty());

  // The sale was not archived, so emptying this one table leaves no sales. The workbook still has
  // its sheet, with just the header row.
  exec(QStringLiteral("DELETE FROM bills"));
  EXPECT_EQ(readWorkbook(await(GstExcelExport::buildXlsx(*db, march)))[0]["maxRow"], 1);
}

// A prefix and the same two-day stamp that the custom reports use for a range.
TEST(GstHsnFileName, CarriesTheFirstAndTheLastDay) {
  EXPECT_EQ(gstHsnFileBaseName(ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31), QTimeZone("Asia/Kolkata"))),
            QStringLiteral("gst_hsn_20250301_20250331"));
}

}  // namespace
}  // namespace testing
}  // namespace morvado
