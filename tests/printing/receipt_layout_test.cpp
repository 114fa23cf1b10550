/*
 * Pins the numbers and texts a receipt is built from, without a printer or a database: paper
 * sizes, column widths, cutting and padding of names, labels, tax amounts and category groups.
 * Most expectations are exact, because a receipt line has a fixed number of characters and one
 * character too many breaks the layout. Several tests change one bill or profile step by step, so
 * later expectations depend on the fields set before them.
 */
#include "domain/stored_bill_lines.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_columns.h"
#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/text_fitting.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/data/receipt_texts.h"

#include <gtest/gtest.h>

#include <numeric>

namespace morvado {
namespace {

TEST(PaperGeometry, WidthsGiveCharactersDotsAndPoints) {
  struct Case {
    int mm;
    int charsPerLine;
    int dots;
  };
  // Up to 58 mm gives 32 characters, up to 80 mm 48, and anything wider 64. Apart from 58 and 104,
  // the dots fit (mm - 8) × 8 held between 320 and 832: 57 gives 392, 40 would give 256 and is
  // raised to 320, 120 would give 896 and is cut to 832.
  const Case cases[] = {{58, 32, 384}, {80, 48, 576}, {104, 64, 832}, {57, 32, 392}, {59, 48, 408},
                        {120, 64, 832}, {40, 32, 320},  {48, 32, 320},   {81, 64, 584}, {0, 32, 320}};
  for (const Case& test : cases) {
    EXPECT_EQ(receiptCharsPerLine(test.mm), test.charsPerLine) << test.mm << " mm";
    EXPECT_EQ(paperMmToPixels(test.mm), test.dots) << test.mm << " mm";
    // Raster rows are packed eight dots to a byte, so a width must fill whole bytes.
    EXPECT_EQ(paperMmToPixels(test.mm) % 8, 0) << test.mm << " mm";
  }
  EXPECT_DOUBLE_EQ(paperMmToFontScale(80), 1.0);
  EXPECT_DOUBLE_EQ(paperMmToFontScale(58), 384.0 / 576);
  // The expected points agree with dots × 72 / 203 - 4: 384 dots give 132.20 and 576 give 200.30.
  EXPECT_NEAR(receiptContentWidthPt(58), 132.20, 0.005);
  EXPECT_NEAR(receiptContentWidthPt(80), 200.30, 0.005);
  EXPECT_NEAR(receiptContentWidthPt(104), 291.09, 0.005);
}

// Only the three optional columns can be switched; name and total remain even with all of them
// off, which is why the shortest expected list has two widths.
ReceiptColumnSettings columnsShowing(bool qty, bool price, bool tax) {
  return {.showQty = qty, .showPrice = price, .showTax = tax};
}

TEST(ReceiptColumns, WidthsShareEachLineAndAlwaysFillIt) {
  struct Case {
    bool qty, price, tax;
    std::vector<int> at32, at48, at64;
  };
  const Case cases[] = {
      {true, true, true, {11, 4, 6, 4, 7}, {17, 5, 9, 6, 11}, {23, 7, 11, 9, 14}},
      {true, true, false, {13, 4, 7, 8}, {20, 6, 10, 12}, {26, 8, 13, 17}},
      {true, false, true, {14, 4, 5, 9}, {21, 6, 8, 13}, {28, 9, 10, 17}},
      {true, false, false, {17, 5, 10}, {25, 8, 15}, {33, 10, 21}},
      {false, true, true, {13, 6, 5, 8}, {19, 10, 7, 12}, {26, 13, 10, 15}},
      {false, true, false, {15, 8, 9}, {23, 11, 14}, {30, 15, 19}},
      {false, false, true, {16, 6, 10}, {24, 9, 15}, {32, 12, 20}},
      {false, false, false, {20, 12}, {30, 18}, {39, 25}},
  };
  for (const Case& test : cases) {
    const ReceiptColumnSettings columns = columnsShowing(test.qty, test.price, test.tax);
    SCOPED_TRACE(::testing::Message() << "qty " << test.qty << ", price " << test.price << ", tax " << test.tax);
    EXPECT_EQ(rawColumnWidths(32, columns), test.at32);
    EXPECT_EQ(rawColumnWidths(48, columns), test.at48);
    EXPECT_EQ(rawColumnWidths(64, columns), test.at64);
    // 20, 33 and 100 match no paper size and catch rounding that loses or adds a character. A sum
    // above the line length would wrap the row, and one below it would pull the total away from
    // the right edge.
    for (const int charsPerLine : {20, 32, 33, 48, 64, 100}) {
      const std::vector<int> widths = rawColumnWidths(charsPerLine, columns);
      EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), charsPerLine);
    }
    const std::vector<double> points = receiptColumnWidthsPt(80, columns);
    // The start value has to be 0.0: with an int 0, std::accumulate would cut the running sum to a
    // whole number at each step.
    EXPECT_NEAR(std::accumulate(points.begin(), points.end(), 0.0), receiptContentWidthPt(80), 1e-9);
  }
}

// A letter is a grapheme cluster: a Devanagari consonant with its vowel sign,
// a Tamil conjunct, a consonant with its pulli. Cuts and padding count those.
TEST(ReceiptColumns, NamesAreCutBetweenLettersNeverInsideOne) {
  // Three letters, though the string holds five code units, as two of the consonants carry a vowel
  // sign.
  EXPECT_EQ(graphemeCount(QStringLiteral("मसाला")), 3);
  EXPECT_EQ(leftGraphemes(QStringLiteral("मसाला"), 2), QStringLiteral("मसा"));
  // பொ, ங்க, ல்: the final pulli stays with its letter.
  EXPECT_EQ(graphemeCount(QStringLiteral("பொங்கல்")), 3);
  EXPECT_EQ(leftGraphemes(QStringLiteral("பொங்கல்"), 2), QStringLiteral("பொங்க"));
  // Three letters are padded with three spaces to reach 6. By QString length the word is already
  // longer than 6 and would get no padding.
  EXPECT_EQ(padRight(QStringLiteral("பொங்கல்"), 6), QStringLiteral("பொங்கல்   "));
  // Padding also cuts: a name longer than the width keeps its first 20 letters, even when the
  // padding would go on the left.
  EXPECT_EQ(padLeft(QStringLiteral("Paneer Butter Masala Special"), 20), QStringLiteral("Paneer Butter Masala"));
}

TEST(ReceiptTexts, QuantitiesAndAmounts) {
  // The expected texts round to three decimals and then drop trailing zeros: 1.2504 becomes 1.250
  // and then 1.25, 99.9999 becomes 100. Zeros before the decimal point must stay, so 10 does not
  // turn into 1.
  const std::pair<double, const char*> quantities[] = {{2.0, "2"},      {1.5, "1.5"},   {0.125, "0.125"}, {2.0004, "2"},
                                                       {0.25, "0.25"},  {1.2504, "1.25"}, {10, "10"},     {-1, "-1"},
                                                       {0.0004, "0"},   {99.9999, "100"}};
  for (const auto& [quantity, text] : quantities) EXPECT_EQ(formatReceiptQty(quantity), QString::fromLatin1(text)) << quantity;
  // The flag matters for whole amounts only: false drops their decimals, while 40.5 shows two
  // decimals even then.
  EXPECT_EQ(formatReceiptAmount(40, false), QStringLiteral("40"));
  EXPECT_EQ(formatReceiptAmount(40.5, false), QStringLiteral("40.50"));
  EXPECT_EQ(formatReceiptAmount(40, true), QStringLiteral("40.00"));
  EXPECT_EQ(formatReceiptAmount(-12, false), QStringLiteral("-12"));
}

// The text names no time zone, so Qt reads it as local time and the printed hour is the same on
// any machine. No bill number is set, which leaves id 17 as the fallback.
Bill billAt(const char* when) {
  return Bill{.id = 17, .billDateTime = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)};
}

TEST(ReceiptTexts, DateAndNumberShareALineOnlyWhenTheyFit) {
  Bill bill = billAt("2025-03-05T09:07:00");
  EXPECT_EQ(formatReceiptDateTime(bill.billDateTime), QStringLiteral("05/03/2025 09:07"));
  EXPECT_EQ(receiptBillNumberLabel(bill), QStringLiteral("Bill #: 17"));
  bill.billNumber = 42;
  EXPECT_EQ(receiptBillNumberLabel(bill), QStringLiteral("Bill #: 42"));
  // On 32 characters the 10 of the label and the 16 of the date leave 6 spaces between them.
  EXPECT_EQ(receiptBillDateSingleLine(bill, 58), QStringLiteral("Bill #: 42      05/03/2025 09:07"));
  bill.invoiceNo = QStringLiteral("INV/25/0001");  // 11 characters: 22 + 1 + 16 > 32
  // An invoice number takes precedence over the bill number, which is still 42 here.
  EXPECT_EQ(receiptBillNumberLabel(bill), QStringLiteral("Invoice #: INV/25/0001"));
  EXPECT_EQ(receiptBillDateSingleLine(bill, 58), std::nullopt);
  // 80 mm has 48 characters: 48 - 22 - 16 leaves the 10 spaces.
  EXPECT_EQ(receiptBillDateSingleLine(bill, 80), QStringLiteral("Invoice #: INV/25/0001") + QString(10, ' ') +
                                                     QStringLiteral("05/03/2025 09:07"));
  EXPECT_EQ(formatReceiptTime(billAt("2025-03-05T21:05:00").billDateTime), QStringLiteral("21:05"));
}

TEST(ReceiptTexts, ContextLinesComeInTheirOrderAndOnlyWhenTheyHoldSomething) {
  Bill bill = billAt("2025-03-05T09:07:00");
  EXPECT_TRUE(receiptContextLines(bill).isEmpty());
  // A label that is set but empty counts as absent, so no bare "Table: " or "Cashier: " line
  // appears.
  bill.tableLabel = QString();
  bill.staffName = QString();
  EXPECT_TRUE(receiptContextLines(bill).isEmpty());
  bill.orderType = QStringLiteral("delivery");
  EXPECT_EQ(receiptContextLines(bill), QStringList{QStringLiteral("Delivery")});
  // "counter" is printed as stored, unlike "delivery" above, and shares one line with the table.
  bill.orderType = QStringLiteral("counter");
  bill.tableLabel = QStringLiteral("T4");
  EXPECT_EQ(receiptContextLines(bill), QStringList{QStringLiteral("Table: T4 | counter")});
  bill.status = QStringLiteral("voided");
  bill.staffName = QStringLiteral("Ravi");
  bill.customerGstin = QStringLiteral("29ABCDE1234F1ZW");
  // The expected order differs from the order in which the fields were set: the void mark comes
  // first, whatever else the bill holds.
  EXPECT_EQ(receiptContextLines(bill),
            (QStringList{"*** VOID ***", "Table: T4 | counter", "Cashier: Ravi", "Buyer GSTIN: 29ABCDE1234F1ZW"}));
  bill.placeOfSupply = QStringLiteral("29");
  EXPECT_EQ(receiptContextLines(bill).back(), QStringLiteral("Place of supply: 29-Karnataka"));
  bill.placeOfSupply = QStringLiteral("99");
  EXPECT_EQ(receiptContextLines(bill).back(), QStringLiteral("Place of supply: "));
}

TEST(ReceiptTexts, TheShopTaxIdShowsAsGstinOnlyForAValidOneOnAGstBill) {
  Bill bill = billAt("2025-03-05T09:07:00");
  // Without a place of supply the id is printed exactly as typed, spaces and small letters
  // included.
  EXPECT_EQ(receiptTaxIdLabel(QStringLiteral(" 33abcde1234f1z7 "), bill), QStringLiteral("Tax:  33abcde1234f1z7 "));
  bill.placeOfSupply = QStringLiteral("33");
  // The place of supply makes it a GST bill; the id is then trimmed and put in capitals before it
  // is checked and shown.
  EXPECT_EQ(receiptTaxIdLabel(QStringLiteral(" 33abcde1234f1z7 "), bill), QStringLiteral("GSTIN: 33ABCDE1234F1Z7"));
  // Only the last character differs from the valid id. It is the check character of a GSTIN, so
  // this id fails and keeps the plain label.
  EXPECT_EQ(receiptTaxIdLabel(QStringLiteral("33ABCDE1234F1Z8"), bill), QStringLiteral("Tax: 33ABCDE1234F1Z8"));
  EXPECT_EQ(receiptPaymentLine(QStringLiteral("UPI")), QStringLiteral("Payment: UPI"));
  EXPECT_EQ(receiptHsnLine(QStringLiteral("2106")), QStringLiteral("  HSN: 2106"));
}

TEST(ReceiptAmounts, LineTaxIsOnTopOfThePriceOrInsideTheTotal) {
  // 2 × 100 is 200 and the line stored 210, so the 5 % was added on top: 10.00, or 1000 paise.
  BillItem line{.itemPrice = 100, .taxPercent = 5, .quantity = 2, .total = 210};
  EXPECT_EQ(storedLineTax(line), Money::fromPaise(1000));
  // Now the total equals price times quantity, so the tax is taken out of it: 200 × 5 / 105 =
  // 9.52.
  line.total = 200;  // the price included the tax
  EXPECT_EQ(storedLineTax(line), Money::fromPaise(952));
  line.taxPercent = 0;
  EXPECT_EQ(storedLineTax(line), Money());
  // 10 % off 100 leaves 90, and 18 % of that is 16.20, which makes up the total of 106.20.
  BillItem discounted{.itemPrice = 100, .taxPercent = 18, .discountPercent = 10, .quantity = 1, .total = 106.2};
  EXPECT_EQ(storedLineTax(discounted), Money::fromPaise(1620));
  discounted.discountAmount = 20;  // per unit, before the percentage
  discounted.total = 94.4;
  EXPECT_EQ(storedLineTax(discounted), Money::fromPaise(1440));
  EXPECT_DOUBLE_EQ(billTotalUnits({}), 0.0);
  EXPECT_DOUBLE_EQ(billTotalUnits({BillItem{.quantity = 1.5}, BillItem{.quantity = 2}}), 3.5);
}

TEST(ReceiptAmounts, TaxRowsSplitByTheShopStateAndThePlaceOfSupply) {
  Bill bill{.taxAmount = 10.01};
  const QString shopGstin = QStringLiteral("33ABCDE1234F1Z7");
  using Rows = std::vector<ReceiptTaxRow>;
  EXPECT_EQ(receiptTaxLines(bill, shopGstin), (Rows{{10.01, "Tax:"}}));
  bill.placeOfSupply = QStringLiteral("33");
  // 10.01 cannot be halved evenly. The odd paisa goes to CGST, so the two rows still add up to the
  // stored tax.
  EXPECT_EQ(receiptTaxLines(bill, shopGstin), (Rows{{5.01, "CGST:"}, {5.00, "SGST:"}}));
  bill.placeOfSupply = QStringLiteral("29");
  // The shop's state is the 33 its GSTIN starts with; a place of supply of 29 is another state, so
  // the tax stays whole as IGST.
  EXPECT_EQ(receiptTaxLines(bill, shopGstin), (Rows{{10.01, "IGST:"}}));
  EXPECT_EQ(receiptTaxLines(bill, QStringLiteral("Tax-123")), (Rows{{10.01, "Tax:"}}));
  bill.taxAmount = 0;
  // A bill without tax gives one plain row of 0, even with a valid GSTIN and a place of supply in
  // another state.
  EXPECT_EQ(receiptTaxLines(bill, shopGstin), (Rows{{0, "Tax:"}}));
}

TEST(ReceiptCategories, GroupsComeInPlainCharacterOrderWithLinesInBillOrder) {
  const std::vector<BillItem> items{
      BillItem{.id = 1, .itemId = 1, .itemName = "Chips"}, BillItem{.id = 2, .itemId = 2, .itemName = "Cola"},
      BillItem{.id = 3, .itemName = "Typed line"},         BillItem{.id = 4, .itemId = 1, .itemName = "Nachos"},
      BillItem{.id = 5, .itemId = 9, .itemName = "Gone"},
  };
  const CategoryNameByItemId names{{1, "snacks"}, {2, "Beverages"}};
  const std::vector<ReceiptCategoryGroup> groups = groupBillItemsByCategory(items, names);
  ASSERT_EQ(groups.size(), 3U);
  EXPECT_EQ(groups[0].category, QStringLiteral("Beverages"));
  // "Other" is sorted among the names like any category and is not moved to the end.
  EXPECT_EQ(groups[1].category, QStringLiteral("Other"));
  EXPECT_EQ(groups[2].category, QStringLiteral("snacks"));
  // These are positions in the items vector, not bill item ids: 1 is the Cola line, whose id is 2.
  EXPECT_EQ(groups[0].lines, (std::vector<std::size_t>{1}));
  EXPECT_EQ(groups[1].lines, (std::vector<std::size_t>{2, 4}));  // the typed line and the one whose item is gone
  // Chips and Nachos share item id 1, and the category follows that id, not the name on the line.
  EXPECT_EQ(groups[2].lines, (std::vector<std::size_t>{0, 3}));
  EXPECT_TRUE(groupBillItemsByCategory({}, names).empty());
}

TEST(ReceiptFormat, ComesFromTheProfileWithTheFooterAndCountLabelFilledIn) {
  ShopProfile profile;
  profile.receiptColTotal = QStringLiteral(" Amt ");
  profile.receiptShowTaxColumn = true;
  profile.printCategoryWise = true;
  // A label of spaces only counts as not set and gives way to "Items". The column header above
  // keeps its spaces, as it is taken over unchanged.
  profile.receiptItemCountLabel = QStringLiteral("   ");
  profile.receiptFooterLine1 = QStringLiteral("  Visit again  ");
  profile.receiptFooterLine2 = QStringLiteral(" ");
  const ReceiptFormatSettings format = ReceiptFormatSettings::fromProfile(profile);
  EXPECT_TRUE(format.categoryWise);
  EXPECT_TRUE(format.columns.showTax);
  EXPECT_EQ(format.columns.totalHeader, QStringLiteral(" Amt "));
  EXPECT_EQ(format.itemCountLabel, QStringLiteral("Items"));
  profile.receiptItemCountLabel = QStringLiteral(" Qty sold ");
  EXPECT_EQ(ReceiptFormatSettings::fromProfile(profile).itemCountLabel, QStringLiteral("Qty sold"));
  // Each footer line is handled by itself: the first is trimmed, the blank second one gets its
  // default text.
  EXPECT_EQ(resolveReceiptFooterLines(profile), (QStringList{"Visit again", "Please come again"}));
  profile.receiptFooterLine1.clear();
  EXPECT_EQ(resolveReceiptFooterLines(profile).front(), QStringLiteral("Thank you for visiting!"));
}

}  // namespace
}  // namespace morvado
