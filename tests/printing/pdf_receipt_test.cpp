/*
 * Generates receipts, kitchen orders and the demo receipt as PDFs and reads back their text, page
 * sizes and fonts. dosaBill builds one complete job; the receipt tests change parts of their own
 * copy and pass it to receipt. The amounts expected throughout therefore follow from its two
 * items. The table of ReceiptCase entries pairs one change of the job with the lines that must
 * then appear in order and the texts that must be gone.
 */
#include "printing/pdf_reading.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/pdf_kot_rows.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace morvado::testing {
namespace {

// The bill of tests/fixtures/receipt_bill.json.
PdfReceiptJob dosaBill() {
  PdfReceiptJob job;
  // The figures have to agree with the items below: 2 * 80 + 30 = 190 before tax, 5 percent of
  // that is 9.50, and together they make 199.50.
  job.bill = Bill{.id = 17, .billDateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 7)), .totalAmount = 199.5,
                  .taxAmount = 9.5, .paymentMode = QStringLiteral("Cash"), .customerName = QStringLiteral(" Meena "),
                  .customerPhone = QStringLiteral("9000000001"), .billNumber = 42, .staffName = QStringLiteral("Ravi"),
                  .orderType = QStringLiteral("dine_in"), .tableLabel = QStringLiteral("T4"),
                  .placeOfSupply = QStringLiteral("33")};
  // Item totals include tax: 160 + 8 = 168 and 30 + 1.50 = 31.50. Only the first item has an HSN
  // code, so a receipt shows a single HSN line.
  job.items = {BillItem{.id = 1, .billId = 17, .itemId = 3, .itemName = QStringLiteral("Masala Dosa"), .itemPrice = 80,
                        .taxPercent = 5, .hsnCode = QStringLiteral("2106"), .quantity = 2, .total = 168},
               BillItem{.id = 2, .billId = 17, .itemId = 4, .itemName = QStringLiteral("Filter Coffee"), .itemPrice = 30,
                        .taxPercent = 5, .quantity = 1, .total = 31.5}};
  job.profile.shopName = QStringLiteral("Anna's Kitchen");
  job.profile.address = QStringLiteral("12 Gandhi Road, Chennai");
  job.profile.phone = QStringLiteral("9876543210");
  job.profile.taxId = QStringLiteral("33ABCDE1234F1Z7");
  job.currencySymbol = QStringLiteral("₹");
  // The format and the footer lines are worked out from the profile, so its fields have to be set
  // before these two calls.
  job.format = ReceiptFormatSettings::fromProfile(job.profile);
  job.footerLines = resolveReceiptFooterLines(job.profile);
  return job;
}

QByteArray receipt(const PdfReceiptJob& job) { return runTaskToCompletion(PdfReceiptGenerator::generateReceipt(job)); }

TEST(PdfReceipt, PrintsTheBillsRowsInOrderOnOnePageAsWideAsTheRoll) {
  const QByteArray pdf = receipt(dosaBill());
  // The tax of 9.50 is split into two halves of 4.75. "Items: 3" adds up the quantities, 2 + 1,
  // and does not count the rows.
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), {
      "^Anna's Kitchen$", "^12 Gandhi Road, Chennai$", "^Tel: 9876543210 \\| GSTIN:$", "^33ABCDE1234F1Z7$",  // wraps at 80 mm
      "^Bill #: 42 05/03/2025 09:07$", "^Table: T4 \\| Dine-in$", "^Cashier: Ravi$", "^Name: Meena$",
      "^Phone: 9000000001$", "^Item Qty Price Total$", "^Masala Dosa 2 ₹80.00 ₹168.00$", "^HSN: 2106$",
      "^Filter Coffee 1 ₹30.00 ₹31.50$", "^Subtotal: ₹190.00$", "^CGST: ₹4.75$", "^SGST: ₹4.75$", "^Items: 3$",
      "^TOTAL: ₹199.50$", "^Payment: Cash$", "^Thank you for visiting!$", "^Please come again$"}));
  const std::vector<QSizeF> pages = pdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width(), 204.3, 0.5);  // 576 dots at 203 dpi, in the writer's whole points
}

// Names give way to the amounts by wrapping, and are never cut inside a letter.
// (poppler gives Tamil vowel signs in their drawn order: only a word without
// them or conjuncts is read back here; the raw mode's test reads both with tesseract.)
TEST(PdfReceipt, NamesPrintWholeOnEveryRoll) {
  const QString hindi = QStringLiteral("पनीर बटर मसाला थाली");
  const QString tamil = QStringLiteral("மைசூர் மசாலா தோசை");
  for (const int mm : {58, 80, 104}) {
    PdfReceiptJob job = dosaBill();
    job.paperWidthMm = mm;
    job.items[0].itemName = hindi;
    job.items[1].itemName = tamil;
    // Joining the lines lets a word be found on whichever line the wrapping put it.
    const QString text = pdfLines(receipt(job)).join(' ');
    // The name is looked up word by word, because the amounts of its row can stand between two
    // words of a wrapped name.
    QStringList words = hindi.split(' ');
    words << QStringLiteral("மசாலா");
    for (const QString& word : words) {
      EXPECT_TRUE(text.contains(word)) << mm << " mm lacks " << word.toStdString() << ":\n" << text.toStdString();
    }
  }
}

TEST(PdfReceipt, PageWidthFollowsThePrintersDots) {
  // The widths are the printer's dots at 203 dpi in points: 384 dots on 58 mm give 384 / 203 * 72
  // = 136.2, 576 on 80 mm give 204.3 and 832 on 104 mm give 295.09.
  for (const auto& [mm, width] : {std::pair{58, 136.2}, std::pair{80, 204.3}, std::pair{104, 295.09}}) {
    EXPECT_NEAR(PdfReceiptGenerator::getPageWidth(mm), width, 0.01) << mm;
    PdfReceiptJob job = dosaBill();
    job.paperWidthMm = mm;
    // The tolerance is wider than for getPageWidth because the PDF holds the page size in whole
    // points.
    EXPECT_NEAR(pdfPageSizes(receipt(job)).at(0).width(), width, 0.5) << mm;
  }
}

TEST(PdfReceipt, ALongBillStaysOnePageThatGrowsWithIt) {
  PdfReceiptJob job = dosaBill();
  const double shortHeight = pdfPageSizes(receipt(job)).at(0).height();
  for (int i = 0; i < 60; ++i) job.items.push_back(job.items[1]);
  const std::vector<QSizeF> pages = pdfPageSizes(receipt(job));
  ASSERT_EQ(pages.size(), 1u);
  // Sixty more rows must add over 600 points, at least 10 for each, and still not start a second
  // page.
  EXPECT_GT(pages[0].height(), shortHeight + 60 * 10);
}

struct ReceiptCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  // Gets a fresh dosaBill and edits only what the case is about, so cases cannot affect one
  // another.
  std::function<void(PdfReceiptJob&)> change;
  QStringList linesInOrder;  // regular expressions over whole lines
  QStringList absent;        // texts on no line
};

// Adds nothing to the base class; it gives the parameterised tests their suite name.
class PdfReceiptOptions : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(PdfReceiptOptions, ShowWhatTheyAskFor) {
  PdfReceiptJob job = dosaBill();
  GetParam().change(job);
  const QStringList lines = pdfLines(receipt(job));
  // linesInOrder passes over lines it was not asked for, so text that must not print needs the
  // separate check below.
  EXPECT_TRUE(linesInOrder(lines, GetParam().linesInOrder));
  // These are plain texts, not patterns, and are searched for anywhere on the page, so "Discount"
  // also rules out a longer line containing it.
  for (const QString& text : GetParam().absent) {
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(text)) << text.toStdString();
  }
}

// A case lists only the lines its change affects, plus some that must stay as they were. Without
// item decimals, whole amounts lose theirs (₹168) while ₹31.50 keeps them, and the subtotal and
// total still print two. An empty shop name falls back to a default title, and a logo file that
// does not exist leaves the rest of the receipt intact.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfReceiptOptions,
    ::testing::Values(
        ReceiptCase{"SymbolOnTheTotalOnly", [](PdfReceiptJob& job) { job.currencySymbolTotalOnly = true; },
                    {"^Masala Dosa 2 80.00 168.00$", "^Subtotal: 190.00$", "^CGST: 4.75$", "^TOTAL: ₹199.50$"}, {}},
        ReceiptCase{"WholeLineAmountsWithoutDecimals",
                    [](PdfReceiptJob& job) { job.format.columns.showItemDecimals = false; },
                    {"^Masala Dosa 2 ₹80 ₹168$", "^Filter Coffee 1 ₹30 ₹31.50$", "^Subtotal: ₹190.00$",
                     "^TOTAL: ₹199.50$"},
                    {}},
        ReceiptCase{"EmptyShopName", [](PdfReceiptJob& job) { job.profile.shopName.clear(); },
                    {"^Cartello Store$", "^12 Gandhi Road, Chennai$"}, {}},
        ReceiptCase{"CategoriesWithoutAMapGoUnderOther", [](PdfReceiptJob& job) { job.format.categoryWise = true; },
                    {"^Item Qty Price Total$", "^\\[Other\\]$", "^Masala Dosa 2", "^Filter Coffee 1"}, {}},
        ReceiptCase{"CategoriesInNameOrder",
                    [](PdfReceiptJob& job) {
                      job.format.categoryWise = true;
                      // Keyed by item id: 3 is the dosa and 4 the coffee. Drinks has to come
                      // before Tiffin although the coffee is the second item of the bill.
                      job.categoryNameByItemId = {{3, QStringLiteral("Tiffin")}, {4, QStringLiteral("Drinks")}};
                    },
                    {"^\\[Drinks\\]$", "^Filter Coffee 1", "^\\[Tiffin\\]$", "^Masala Dosa 2"}, {}},
        ReceiptCase{"Discount",
                    [](PdfReceiptJob& job) {
                      // Discount and total change together: 199.50 - 10 = 189.50. The tax amount
                      // stays at 9.50, so CGST remains 4.75 and the subtotal is still the 190
                      // before the discount.
                      job.bill.discountAmount = 10;
                      job.bill.totalAmount = 189.5;
                    },
                    {"^Subtotal: ₹190.00$", "^Discount: -₹10.00$", "^CGST: ₹4.75$", "^TOTAL: ₹189.50$"}, {}},
        ReceiptCase{"NoDiscountLineWithoutDiscount", [](PdfReceiptJob&) {}, {"^Subtotal: ₹190.00$"}, {"Discount"}},
        ReceiptCase{"NoSummaryWithoutPriceAndTaxLine",
                    [](PdfReceiptJob& job) {
                      // Both are switched off here. The subtotal, the tax lines and the HSN line
                      // must all go, while the item count and the total remain.
                      job.format.columns.showPrice = false;
                      job.format.columns.showTaxLine = false;
                    },
                    {"^Item Qty Total$", "^Masala Dosa 2 ₹168.00$", "^Items: 3$", "^TOTAL: ₹199.50$"},
                    {"Subtotal", "CGST", "HSN"}},
        ReceiptCase{"TaxColumn", [](PdfReceiptJob& job) { job.format.columns.showTax = true; },
                    // The amounts take what they need; the name wraps in what is left.
                    {"^Item Qty Price Tax Total$", "^Masala 2 ₹80.00 ₹8.00 ₹168.00$", "^Dosa$"}, {}},
        ReceiptCase{"BlankCustomerName", [](PdfReceiptJob& job) { job.bill.customerName = QStringLiteral("   "); },
                    {"^Cashier: Ravi$", "^Phone: 9000000001$"}, {"Name:"}},
        ReceiptCase{"NarrowPaperPutsTheNameAboveTheAmounts", [](PdfReceiptJob& job) { job.paperWidthMm = 58; },
                    {"^Item Qty Price Total$", "^Masala Dosa$", "^2 ₹80.00 ₹168.00$", "^HSN: 2106$", "^Filter Coffee$",
                     "^1 ₹30.00 ₹31.50$", "^Subtotal: ₹190.00$", "^TOTAL: ₹199.50$"},
                    {}},
        ReceiptCase{"NarrowPaperWithoutAmountsKeepsTheNameInTheRow",
                    [](PdfReceiptJob& job) {
                      // With the price column, this paper puts the name on a line of its own, as
                      // the case above shows. Without that column the name has to stay in the row
                      // with its amounts.
                      job.paperWidthMm = 58;
                      job.format.columns.showPrice = false;
                    },
                    {"^Item Qty Total$", "^Masala Dosa 2 ₹168.00$", "^Filter Coffee 1 ₹31.50$"}, {}},
        ReceiptCase{"MissingLogoFile",
                    [](PdfReceiptJob& job) { job.profile.logoPath = QStringLiteral("/nonexistent/logo.png"); },
                    {"^Anna's Kitchen$", "^TOTAL: ₹199.50$"}, {}}),
    [](const ::testing::TestParamInfo<ReceiptCase>& info) { return std::string(info.param.name); });

TEST(PdfKot, PrintsTitleHeaderAndItemsWithTheirQuantities) {
  const std::vector<KotLine> lines{{QStringLiteral("Masala Dosa"), 2}, {QStringLiteral("Idli"), 0.5},
                                   {QStringLiteral("Vada"), 1.25}, {QStringLiteral("Tea"), 3.0}};
  for (const int mm : {58, 80}) {
    // The title is the last argument but prints first, above the header lines and the items.
    const QByteArray pdf = runTaskToCompletion(PdfReceiptGenerator::generateKot(
        {QStringLiteral("KOT #: 12"), QStringLiteral("Table: T4")}, lines, mm, QStringLiteral("KOT - ADD-ON")));
    EXPECT_TRUE(linesInOrder(pdfLines(pdf), {"^KOT - ADD-ON$", "^KOT #: 12$", "^Table: T4$", "^Item Qty$",
                                             "^Masala Dosa 2$", "^Idli 0.5$", "^Vada 1.25$", "^Tea 3$"}))
        << mm;
    // A kitchen order uses the same page width as a receipt on the same roll.
    EXPECT_NEAR(pdfPageSizes(pdf).at(0).width(), PdfReceiptGenerator::getPageWidth(mm), 0.5);
  }
}

TEST(PdfKot, QuantitiesAreWholeOrUpToThreeDecimals) {
  for (const auto& [quantity, text] : {std::pair{3.0, "3"}, std::pair{0.5, "0.5"}, std::pair{1.25, "1.25"},
                                       std::pair{0.125, "0.125"}, std::pair{2.0001, "2."}}) {
    EXPECT_EQ(formatPdfKotQty(quantity), QString::fromUtf8(text)) << quantity;
  }
}

TEST(PdfKot, EmptyListsStillGiveTheFrame) {
  const QByteArray pdf =
      runTaskToCompletion(PdfReceiptGenerator::generateKot({}, {}, 80, QStringLiteral("KITCHEN ORDER")));
  // Compares the whole list, so any further line, such as a blank item row with a quantity, would
  // fail.
  EXPECT_EQ(pdfLines(pdf), (QStringList{"KITCHEN ORDER", "Item Qty"}));
}

TEST(PdfDemoReceipt, ShowsThePaperTheSampleLineAndTheLetters) {
  // A fixed time makes the date line of the demo receipt predictable.
  const QDateTime at(QDate(2025, 3, 5), QTime(9, 7));
  const QByteArray pdf = runTaskToCompletion(PdfReceiptGenerator::generateDemoReceipt(QStringLiteral("₹"), 104, false, at));
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), {"^STRICT · 104mm$", "^Bill #0 05/03/2025 09:07$", "^Item Qty Price Total$",
                                           "^Test Item ₹ Unicode চ$", "^1 ₹10.00$", "^TOTAL: ₹10.00$",
                                           "^Unicode: ₹ চ é ✓$", "^Thank you!$"}));
  EXPECT_NEAR(pdfPageSizes(pdf).at(0).width(), 295.09, 0.5);

  // Here the flag that keeps the symbol to the total is set, so the sample line prints 10.00
  // without it and only the total has ₹.
  const QByteArray totalOnly =
      runTaskToCompletion(PdfReceiptGenerator::generateDemoReceipt(QStringLiteral("₹"), 80, true, at));
  EXPECT_TRUE(linesInOrder(pdfLines(totalOnly), {"^STRICT · 80mm$", "^1 10.00$", "^TOTAL: ₹10.00$"}));
}

TEST(PdfReceipt, PrewarmingLoadsTheFontsAndNeverFails) {
  // An exception from prewarming would fail the test here. The receipt made afterwards shows that
  // the font is really in use.
  runTaskToCompletion(PdfReceiptGenerator::prewarmFonts());
  const QStringList fonts = pdfFontNames(receipt(dosaBill()));
  // Looks for part of the name, because an embedded subset carries a prefix of six letters and a
  // plus sign before the font's own name.
  EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const QString& font) { return font.contains("NotoSans-Bold"); }))
      << fonts.join(' ').toStdString();
}

}  // namespace
}  // namespace morvado::testing
