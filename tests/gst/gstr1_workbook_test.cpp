/*
 * Checks the GSTR-1 workbook from stored sales and returns through to the cells a reader sees.
 * Tests add bills to a temporary database, have the return computed and written as xlsx, either by
 * the posctl command or by calling GstReturns directly, and read the bytes back as JSON, one
 * object for each sheet. Expected figures are worked out by hand from tax-inclusive totals, so a
 * change in rounding, in row order or in the sheet a bill belongs to shows up as a changed cell.
 * The last test covers the command's exit codes instead.
 */
#include "reports/posctl_in_india.h"
#include "reports/sales_database.h"
#include "reports/workbook_reading.h"

#include "domain/gst_identification_number.h"
#include "features/gst/data/gst_returns.h"

#include <gtest/gtest.h>

#include <QFile>

namespace morvado::testing {
namespace {

using nlohmann::json;

// The order matters as well as the names, because the tests pick sheets by position: 0 is b2b, 2
// b2cs, 3 cdnr, 4 cdnur, 5 hsn(b2b), 6 hsn(b2c), 7 docs and 8 the GSTR-3B summary. Inserting a
// sheet shifts those indexes throughout the file.
const std::vector<std::string> kSheets{
    "b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur", "hsn(b2b)", "hsn(b2c)", "docs", "GSTR-3B summary",
};

// The reference must name a cell the sheet holds: on a const json, operator[] adds nothing for a
// missing key and treats it as a broken precondition. The result points into the sheet, so the
// workbook has to outlive it.
const json& cell(const json& sheet, const char* reference) { return sheet["cells"][reference]; }

// Adds the route through the command line to the sales database fixture. The helper's checks on
// the command's output are tied to the sales of the first test, four invoices with five lines, so
// it can't serve other data unchanged.
class Gstr1WorkbookTest : public SalesDatabaseTest {
 protected:
  // The month's return as posctl writes it, with the shop's GSTIN in the preferences beside the database.
  json workbookOfMarch() {
    // The command opens the same cartello.sqlite by its path, so the fixture's connection is
    // closed first. A test therefore adds its sales before calling this and doesn't use db
    // afterwards.
    await(db->close());
    const QDir documents(folder.paths().documentsDir);
    QFile preferences(documents.filePath(QStringLiteral("preferences.json")));
    // The checks here are EXPECT rather than ASSERT because the function returns a value, and
    // gtest's ASSERT macros work only in functions that return void.
    EXPECT_TRUE(preferences.open(QIODevice::WriteOnly));
    // The GSTIN starts with 33, the state code of Tamil Nadu, which makes sales with place of
    // supply 29 inter-state.
    preferences.write(QStringLiteral("{\"shop_tax_id\": \"%1\"}").arg(gstinOf("33AABCS1234F1Z")).toUtf8());
    // Closing flushes the buffered text to disk before the command reads the preferences.
    preferences.close();
    const QString out = documents.filePath(QStringLiteral("gstr1.xlsx"));
    const PosctlRun run =
        runPosctlInIndia({QStringLiteral("gstr1"), documents.filePath(QStringLiteral("cartello.sqlite")),
                          QStringLiteral("--period"), QStringLiteral("2025-03"), QStringLiteral("--xlsx"), out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The warning counts lines, not invoices: the first bill has two and the other three have one,
    // which makes five, and none of them is given an HSN code.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("invoices 4\ncancelled 0\nwarning 5 sold line(s) have no HSN code")))
        << run.out.toStdString();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return readWorkbook(file.readAll());
  }
};

TEST_F(Gstr1WorkbookTest, SheetsFollowTheOfflineToolWithRowsByRateAndAmountsToTwoDecimals) {
  const QString buyer = gstinOf("29AAGCB7383J1Z");
  // One invoice at two rates to a registered buyer.
  addSale({.at = at(5, 10),
           .lines = {{.total = 1180, .taxPercent = 18}, {.total = 105, .taxPercent = 5}},
           .gstin = buyer,
           .placeOfSupply = QStringLiteral("29"),
           .invoiceNo = QStringLiteral("INV/2024-25/0007"),
           .customerName = QStringLiteral("Bharat Traders")});
  // Small sales at three place and rate pairs; 100 at 18 % is 84.745... taxable.
  addSale(
      {.at = at(6, 10), .lines = {{.total = 100, .taxPercent = 18}}, .invoiceNo = QStringLiteral("INV/2024-25/0008")});
  // The totals include tax, so 105 at 5 % holds 100 taxable and 5 of tax. This bill gives no place
  // of supply and is expected under the shop's own state, 33.
  addSale(
      {.at = at(7, 10), .lines = {{.total = 105, .taxPercent = 5}}, .invoiceNo = QStringLiteral("INV/2024-25/0009")});
  // Without a GSTIN this bill belongs to B2CS although it goes to another state. Its 112 at 12 %
  // holds 100 taxable and 12 of IGST.
  addSale({.at = at(8, 10),
           .lines = {{.total = 112, .taxPercent = 12}},
           .placeOfSupply = QStringLiteral("29"),
           .invoiceNo = QStringLiteral("INV/2024-25/0010")});

  const json book = workbookOfMarch();
  // Stops the test on a wrong sheet count, since the loop and the lookups below index the book
  // directly.
  ASSERT_EQ(book.size(), kSheets.size());
  for (std::size_t i = 0; i < kSheets.size(); ++i) {
    const json& sheet = book[i];
    EXPECT_EQ(sheet["name"], kSheets[i]);
    EXPECT_TRUE(cell(sheet, "A1")["bold"]) << kSheets[i];
    // Row 4 holds the column headings, which carry the fill. The colour is written as alpha, red,
    // green and blue, so the leading FF means opaque.
    EXPECT_EQ(cell(sheet, "A4")["fill"], "FFFCE4D6") << kSheets[i];
    EXPECT_TRUE(cell(sheet, "A4")["bold"]) << kSheets[i];
    EXPECT_FALSE(sheet["widths"].empty()) << kSheets[i];
  }

  const json& b2b = book[0];
  // The return's sheets share a layout: title in row 1, labels of the totals in row 2, the totals
  // in row 3, headings in row 4 and data from row 5.
  EXPECT_EQ(cell(b2b, "A1")["value"], "Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)");
  EXPECT_EQ(cell(b2b, "A2")["value"], "No. of Recipients");
  EXPECT_TRUE(cell(b2b, "A2")["bold"]);
  EXPECT_EQ(cell(b2b, "K4")["value"], "Rate");
  EXPECT_EQ(cell(b2b, "A3")["value"], 1);
  EXPECT_EQ(cell(b2b, "C3")["value"], 1);     // one invoice, though it has two rows
  EXPECT_EQ(cell(b2b, "E3")["value"], 1285);  // its value counted once
  // 1180 / 1.18 is 1000 and 105 / 1.05 is 100. Taxable value is summed over rows, while the
  // invoice value of 1285 would double if it were summed the same way.
  EXPECT_EQ(cell(b2b, "L3")["value"], 1100);  // both rows' taxable values
  EXPECT_EQ(cell(b2b, "A5")["value"], buyer.toStdString());
  EXPECT_EQ(cell(b2b, "B5")["value"], "Bharat Traders");
  EXPECT_EQ(cell(b2b, "D5")["value"], "05-Mar-2025");
  EXPECT_EQ(cell(b2b, "F5")["value"], "29-Karnataka");
  EXPECT_EQ(cell(b2b, "I5")["value"], "Regular B2B");
  EXPECT_EQ(cell(b2b, "K5")["value"], 18);
  EXPECT_EQ(cell(b2b, "K6")["value"], 5);

  // B2CS by the text of place and rate: 29|12.0, 33|18.0, 33|5.0.
  const json& b2cs = book[2];
  EXPECT_EQ(cell(b2cs, "B5")["value"], "29-Karnataka");
  EXPECT_EQ(cell(b2cs, "D5")["value"], 12);
  EXPECT_EQ(cell(b2cs, "B6")["value"], "33-Tamil Nadu");
  // Because the key is compared as text, "18.0" sorts before "5.0", so the higher rate comes first
  // here. Sorting by number would swap rows 6 and 7.
  EXPECT_EQ(cell(b2cs, "D6")["value"], 18);
  EXPECT_EQ(cell(b2cs, "E6")["value"], 84.75);
  EXPECT_EQ(cell(b2cs, "D7")["value"], 5);
  EXPECT_EQ(cell(b2cs, "A5")["value"], "OE");
  // The total is 100 + 84.745... + 100, rounded to 284.75.
  EXPECT_EQ(cell(b2cs, "E3")["value"], 284.75);
  // Three data rows starting at row 5 end at row 7, so the registered buyer's invoice has added
  // none here.
  EXPECT_EQ(book[2]["maxRow"], 7);

  const json& docs = book[7];
  // The documents sheet gives the first and last number of the series and the count between them,
  // 0007 to 0010 being four.
  EXPECT_EQ(cell(docs, "B5")["value"], "INV/2024-25/0007");
  EXPECT_EQ(cell(docs, "C5")["value"], "INV/2024-25/0010");
  EXPECT_EQ(cell(docs, "D5")["value"], 4);

  const json& gstr3b = book[8];
  EXPECT_EQ(cell(gstr3b, "A1")["value"], "GSTR-3B figures for 01-Mar-2025 to 31-Mar-2025");
  EXPECT_EQ(cell(gstr3b, "A5")["value"], "3.1(a)");
  // The 1100 taxable of the B2B invoice and the 284.745... of the small sales together.
  EXPECT_EQ(cell(gstr3b, "C5")["value"], 1384.75);
  EXPECT_EQ(cell(gstr3b, "D5")["value"], 197);  // 180 + 5 to the buyer in Karnataka, 12 to a Karnataka walk-in
  EXPECT_EQ(cell(gstr3b, "A8")["value"], "3.2");
  EXPECT_EQ(cell(gstr3b, "B9")["value"], "29-Karnataka");
  // Table 3.2 covers inter-state sales to unregistered buyers. The walk-in's 100 counts, while the
  // 1100 of the registered buyer in the same state stays out.
  EXPECT_EQ(cell(gstr3b, "C9")["value"], 100);
}

// Every figure is the month's unrounded sum, rounded once where it is shown, and State tax equals Central tax in
// each. Three walk-in bills of 21.21 at 5 % hold 1.01 of tax each, three of 10.00 at 18 % hold 1.5254...; three
// credit notes of March return goods of February's bills: 18.01 at 12 % to a registered buyer of the state (tax
// 1.9296...), 1000.01 at 18 % of a large bill to Karnataka (IGST 152.5438...) and 10.28 at 5 % of a walk-in's bill
// (tax 0.4895...):
//   B2CS 5 %:  taxable 60.60 - 9.7904... = 50.8095... -> 50.81
//   B2CS 18 %: taxable 30 / 1.18 = 25.4237... -> 25.42
//   HSN 0401:  value 53.35, tax 2.5404..., halves of 1.2702... -> 1.27 each
//   CDNR:      taxable 18.01 / 1.12 = 16.0803... -> 16.08; CDNUR: 1000.01 / 1.18 = 847.4661... -> 847.47
//   3B:        taxable 86.0237... - 873.3369... -> -787.31, IGST -152.54, CGST and SGST halves of
//              7.6062... - 1.9296... - 0.4895... = 5.1871..., 2.5935... -> 2.59 each
// Rounded figure by figure instead, the halves came to 3.80 - 0.96 - 0.24 = 2.60; rounded bill by bill, CGST took
// the odd paisa of each sale: 3.84 against an SGST of 3.78.
TEST_F(Gstr1WorkbookTest, AMonthOfOddPaiseFilesCentralTaxEqualToStateTaxEachRoundedOnce) {
  // Separate bills rather than lines of one bill, so that rounding bill by bill would show. A tax
  // of 1.01 can't be halved in whole paise: 0.51 and 0.50 on three bills already put the two taxes
  // 0.03 apart.
  for (int day = 3; day <= 5; ++day) {
    addSale({.at = at(day, 10), .lines = {{.total = 21.21, .taxPercent = 5, .hsn = QStringLiteral("0401")}}});
    addSale({.at = at(day, 11), .lines = {{.total = 10, .taxPercent = 18, .hsn = QStringLiteral("3401")}}});
  }
  const QString buyer = gstinOf("33AAACR5055K1Z");
  // The final 2 passed to at() is the month. The bill lies outside the period, so March sees only
  // its credit note; the same holds for the next two bills.
  const std::int64_t toBuyer = addSale({.at = at(20, 10, 0, 2),
                                        .lines = {{.total = 56.02, .taxPercent = 12, .hsn = QStringLiteral("1905")}},
                                        .gstin = buyer,
                                        .placeOfSupply = QStringLiteral("33"),
                                        .invoiceNo = QStringLiteral("INV/2024-25/0003"),
                                        .customerName = QStringLiteral("Ramesh Stores")});
  // With no GSTIN and a place of supply in another state, this bill's note is expected in cdnur.
  // The 112 bill of the first test had the same shape but a small amount and was summed into B2CS.
  const std::int64_t large = addSale({.at = at(21, 10, 0, 2),
                                      .lines = {{.total = 150000, .taxPercent = 18, .hsn = QStringLiteral("8471")}},
                                      .placeOfSupply = QStringLiteral("29"),
                                      .invoiceNo = QStringLiteral("INV/2024-25/0004")});
  const std::int64_t walkIn = addSale({.at = at(22, 10, 0, 2),
                                       .lines = {{.total = 21.21, .taxPercent = 5, .hsn = QStringLiteral("0401")}},
                                       .invoiceNo = QStringLiteral("INV/2024-25/0005")});
  const struct {
    std::int64_t bill;
    double refund;
    double taxPercent;
    const char* hsn;
  } notes[] = {{toBuyer, 18.01, 12, "1905"}, {large, 1000.01, 18, "8471"}, {walkIn, 10.28, 5, "0401"}};
  // The notes are dated 10 to 12 March and numbered 0001 to 0003 in array order, which the lookups
  // in cdnr and cdnur rely on.
  for (int i = 0; i < 3; ++i) {
    addReturn({.at = at(10 + i, 12),
               .billId = notes[i].bill,
               .lines = {{.total = notes[i].refund,
                          .taxPercent = notes[i].taxPercent,
                          .hsn = QString::fromLatin1(notes[i].hsn)}},
               .creditNoteNo = QStringLiteral("CN/2024-25/000%1").arg(i + 1)});
  }
  // Calls the computation directly instead of posctl, so the database stays open and the command's
  // expected output, written for other sales, doesn't come into play.
  const GstReturnData data =
      await(GstReturns::compute(*db, ReportRange::month(2025, 3, india), gstinOf("33AABCS1234F1Z"), std::nullopt));
  const json book = readWorkbook(GstReturns::buildGstr1Xlsx(data));

  const json& b2cs = book[2];
  EXPECT_EQ(cell(b2cs, "D5")["value"], 18);
  EXPECT_EQ(cell(b2cs, "E5")["value"], 25.42);
  EXPECT_EQ(cell(b2cs, "D6")["value"], 5);
  // The walk-in's credit note has no row of its own. It is netted against the March sales at the
  // same place and rate, which is why 60.60 becomes 50.81.
  EXPECT_EQ(cell(b2cs, "E6")["value"], 50.81);
  EXPECT_EQ(cell(b2cs, "E3")["value"], 76.23);

  // Note number, value, rate and taxable value of each credit note.
  const json& cdnr = book[3];
  EXPECT_EQ(cell(cdnr, "A5")["value"], buyer.toStdString());
  EXPECT_EQ(cell(cdnr, "C5")["value"], "CN/2024-25/0001");
  EXPECT_EQ(cell(cdnr, "I5")["value"], 18.01);
  EXPECT_EQ(cell(cdnr, "K5")["value"], 12);
  EXPECT_EQ(cell(cdnr, "L5")["value"], 16.08);
  EXPECT_EQ(cell(cdnr, "L3")["value"], 16.08);
  // One data row: the two notes to buyers without a GSTIN are kept out of this sheet.
  EXPECT_EQ(cdnr["maxRow"], 5);
  const json& cdnur = book[4];
  EXPECT_EQ(cell(cdnur, "B5")["value"], "CN/2024-25/0002");
  EXPECT_EQ(cell(cdnur, "E5")["value"], "29-Karnataka");
  EXPECT_EQ(cell(cdnur, "F5")["value"], 1000.01);
  EXPECT_EQ(cell(cdnur, "H5")["value"], 18);
  EXPECT_EQ(cell(cdnur, "I5")["value"], 847.47);
  EXPECT_EQ(cell(cdnur, "I3")["value"], 847.47);
  EXPECT_EQ(cdnur["maxRow"], 5);

  // HSN: code, ..., quantity, value, rate, taxable, IGST, CGST, SGST.
  const auto expectHsn = [](const json& sheet, const std::vector<std::pair<const char*, std::vector<json>>>& rows) {
    for (const auto& [row, values] : rows) {
      const char* columns[] = {"A", "D", "E", "F", "G", "H", "I", "J"};
      for (std::size_t i = 0; i < values.size(); ++i) {
        // A null skips the cell. The totals in row 3 use it for code, quantity and rate, columns
        // A, D and F.
        if (values[i].is_null()) continue;
        const std::string reference = std::string(columns[i]) + row;
        EXPECT_EQ(cell(sheet, reference.c_str())["value"], values[i]) << sheet["name"] << " " << reference;
      }
    }
  };
  // For 0401, three sales less one return leave quantity 2 and value 63.63 - 10.28 = 53.35. For
  // 8471 only the note falls in March, so quantity and amounts are negative. The total value is
  // 53.35 + 30 - 1000.01 = -916.66.
  expectHsn(book[6], {
                         {"5", {"0401", 2, 53.35, 5, 50.81, 0, 1.27, 1.27}},
                         {"6", {"3401", 3, 30, 18, 25.42, 0, 2.29, 2.29}},
                         {"7", {"8471", -1, -1000.01, 18, -847.47, -152.54, 0, 0}},
                         {"3", {nullptr, nullptr, -916.66, nullptr, -771.23, -152.54, 3.56, 3.56}},
                     });
  // The registered buyer's note goes to the B2B sheet of the HSN summary. Its tax of 1.9296...
  // halves to 0.9648..., shown as -0.96 twice.
  expectHsn(book[5], {{"5", {"1905", -1, -18.01, 12, -16.08, 0, -0.96, -0.96}}});

  const json& gstr3b = book[8];
  EXPECT_EQ(cell(gstr3b, "C5")["value"], -787.31);
  // IGST comes from the Karnataka note alone; the other sales and notes are within the state and
  // carry CGST and SGST.
  EXPECT_EQ(cell(gstr3b, "D5")["value"], -152.54);
  EXPECT_EQ(cell(gstr3b, "E5")["value"], 2.59);
  EXPECT_EQ(cell(gstr3b, "F5")["value"], 2.59);
  EXPECT_EQ(cell(gstr3b, "B9")["value"], "29-Karnataka");
  // The place row of table 3.2 goes negative too, as March holds a credit note for Karnataka but
  // no sale there.
  EXPECT_EQ(cell(gstr3b, "C9")["value"], -847.47);
  EXPECT_EQ(cell(gstr3b, "D9")["value"], -152.54);
}

// Only the period is filled in, with no database behind it, so the writer has to cope with empty
// lists and zero totals. Row 4 is then the last row of a return sheet, the headings without data,
// and the summary ends at row 8, the heading of table 3.2 with no places below it.
TEST_F(Gstr1WorkbookTest, AnEmptyPeriodHasEverySheetWithZerosAndNoRows) {
  GstReturnData data;
  data.period = ReportRange::month(2025, 3, india);
  const json book = readWorkbook(GstReturns::buildGstr1Xlsx(data));
  ASSERT_EQ(book.size(), kSheets.size());
  EXPECT_EQ(cell(book[0], "A3")["value"], 0);
  EXPECT_EQ(cell(book[0], "E3")["value"], 0);
  EXPECT_EQ(book[0]["maxRow"], 4);
  EXPECT_EQ(book[7]["maxRow"], 4);
  EXPECT_EQ(cell(book[7], "D3")["value"], 0);
  EXPECT_EQ(cell(book[8], "C5")["value"], 0);
  EXPECT_EQ(cell(book[8], "C6")["value"], 0);
  EXPECT_EQ(book[8]["maxRow"], 8);
}

// The exit code tells the two refusals apart: 1 when the database is missing and 2 when the
// arguments are wrong. The second call names the same missing file and still gives 2, so the
// period is judged before the file.
TEST(PosctlGstr1, RefusesAMissingFileAndABadPeriod) {
  QTemporaryDir folder;
  const QString missing = QDir(folder.path()).filePath(QStringLiteral("none.sqlite"));
  const QString out = QDir(folder.path()).filePath(QStringLiteral("out.xlsx"));
  const PosctlRun noFile = runPosctl({QStringLiteral("gstr1"), missing, QStringLiteral("--period"),
                                     QStringLiteral("2025-03"), QStringLiteral("--xlsx"), out});
  EXPECT_EQ(noFile.exitCode, 1);
  // Opening a SQLite database by default creates a file that isn't there, so a mistyped path could
  // otherwise leave an empty database behind.
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(runPosctl({QStringLiteral("gstr1"), missing, QStringLiteral("--period"), QStringLiteral("March"),
                      QStringLiteral("--xlsx"), out})
                .exitCode,
            2);
  EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
}  // namespace morvado::testing
