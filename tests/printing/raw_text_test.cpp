/*
 * Checks the bytes of the raw text mode for bills (formatBill), kitchen tickets (formatKot) and
 * the test page (getTestPrintBytes). jobFor and line build a small bill; the tests then change
 * single fields of the job and print it again through receipt. Layout is compared as fixed-width
 * text, so the counted spaces are part of what is expected: a line has 32 characters at 58 mm, 48
 * at 80 mm and 64 at 104 mm. Commands are compared as bytes, or by name after readEscPos has taken
 * the job apart.
 */
#include "printing/escpos_reader.h"
#include "printing/expected_bytes.h"

#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/raw_kot_text.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/raw_test_page.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Builds a bill without tax or discount whose total is the sum of its items. A test that changes
// an item afterwards has to set the bill's total itself if it matters.
RawReceiptJob jobFor(std::vector<BillItem> items, int paperWidthMm = 80) {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Chai Point");
  RawReceiptJob job{
      .bill = Bill{.id = 5, .billDateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 7)), .paymentMode = "Cash"},
      .items = std::move(items),
      .profile = profile,
      .currencySymbol = "Rs",
      .format = ReceiptFormatSettings::fromProfile(profile),
      .paperWidthMm = paperWidthMm,
      .footerLines = resolveReceiptFooterLines(profile),
  };
  // Reads job.items, because the parameter was moved from above.
  for (const BillItem& item : job.items) job.bill.totalAmount += item.total;
  return job;
}

// The amount is price times quantity. itemId is the key that categoryNameByItemId is searched by,
// so it matters only for bills grouped by category.
BillItem line(const char* name, double price, double quantity, std::optional<std::int64_t> itemId = std::nullopt) {
  return BillItem{.itemId = itemId, .itemName = name, .itemPrice = price, .quantity = quantity, .total = price * quantity};
}

QByteArray receipt(const RawReceiptJob& job) { return formatBill(job, std::nullopt); }

TEST(RawReceipt, ShopNamesWrapAtWordsWithinTheLine) {
  // "Sri Ganesh Sweets" would be 17 characters, one more than fits, so the line breaks before the
  // third word.
  EXPECT_EQ(wordWrap(QStringLiteral("Sri Ganesh Sweets and Snacks Corner"), 16),
            (QStringList{"Sri Ganesh", "Sweets and", "Snacks Corner"}));
  EXPECT_EQ(wordWrap(QString(32, 'A'), 32), QStringList{QString(32, 'A')});
  // A single word longer than the line is cut to it and its rest is dropped, whereas
  // wrapKotItemName carries the rest on to further lines.
  EXPECT_EQ(wordWrap(QStringLiteral("Supercalifragilistic Stores"), 10), (QStringList{"Supercalif", "Stores"}));
  RawReceiptJob job = jobFor({line("Tea", 10, 1)}, 58);
  job.profile.shopName.clear();
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow, and
  // the C of the name is one. A bill without a shop name prints this fixed one.
  EXPECT_TRUE(receipt(job).contains("\x1b\x45\x01" "Cartello Store\n\x1b\x45\x00"));
  job.profile.shopName = QString(40, 'B');
  // Of 40 letters the 32 that fit a 58 mm line remain, with the line end right behind them.
  EXPECT_TRUE(receipt(job).contains("\x1b\x45\x01" + QByteArray(32, 'B') + "\n\x1b\x45\x00"));
}

// Cola stands between Chips and Nachos in the bill. Grouping brings the two snacks together in
// their bill order, and Beverages is printed first although a snack opens the bill.
TEST(RawReceipt, CategoryWiseGroupsAreHeadedInBoldAndClosedByARule) {
  RawReceiptJob job = jobFor({line("Chips", 20, 1, 1), line("Cola", 40, 1, 2), line("Nachos", 60, 1, 1)});
  job.format.categoryWise = true;
  job.categoryNameByItemId = {{1, "snacks"}, {2, "Beverages"}};
  const QByteArray rule = QByteArray(48, '-') + "\n";
  ExpectedBytes expected;
  expected.rule('-', 48);
  expected.cmd({0x1B, 0x45, 1}).line("[Beverages]").cmd({0x1B, 0x45, 0});
  // Right-aligned columns: the quantity ends at character 26, the price at 36 and the amount at
  // 48.
  expected.line("Cola                     1   Rs40.00     Rs40.00").rule('-', 48);
  expected.cmd({0x1B, 0x45, 1}).line("[snacks]").cmd({0x1B, 0x45, 0});
  expected.line("Chips                    1   Rs20.00     Rs20.00");
  // Two rules in a row: the first closes the last group, the second the whole item list.
  expected.line("Nachos                   1   Rs60.00     Rs60.00").rule('-', 48).rule('-', 48);
  expected.line("Subtotal:                               Rs120.00");
  EXPECT_TRUE(receipt(job).contains(expected.bytes())) << readableBytes(receipt(job));
}

// With item decimals off, an amount loses them only when they are zero: 40 prints as Rs40 and 2 x
// 12.5 as Rs25, but 12.5 stays Rs12.50.
TEST(RawReceipt, ItemAmountsFollowTheDecimalsSettingAndTotalsKeepTwo) {
  RawReceiptJob job = jobFor({line("Tea", 40, 1), line("Bun", 12.5, 2)});
  job.format.columns.showItemDecimals = false;
  const QByteArray bytes = receipt(job);
  EXPECT_TRUE(bytes.contains("Tea                      1      Rs40        Rs40\n")) << readableBytes(bytes);
  EXPECT_TRUE(bytes.contains("Bun                      2   Rs12.50        Rs25\n")) << readableBytes(bytes);
  // Changes the amount but not the bill's total. The checks of the totals below still read bytes,
  // which was printed before this.
  job.items.back().total = 25.5;
  EXPECT_TRUE(receipt(job).contains("Bun                      2   Rs12.50     Rs25.50\n"));
  EXPECT_TRUE(bytes.contains("Subtotal:                                Rs65.00\n")) << readableBytes(bytes);
  EXPECT_TRUE(bytes.contains("TOTAL:                                   Rs65.00\n")) << readableBytes(bytes);
}

TEST(RawReceipt, AnAmountWiderThanItsColumnWidensItAndTheItemColumnGivesWay) {
  RawReceiptJob job = jobFor({line("Saree", 1234.56, 1)}, 58);
  job.format.columns.showTax = true;
  // The three amounts with a space before each take 10 + 7 + 10 = 27 of the 32 characters. The 5
  // left hold only the quantity, so the name gets a line of its own above them.
  const QByteArray bytes = receipt(job);
  // 58 mm with every column would be 11, 4, 6, 4, 7: the amounts take what they need, a space before each.
  EXPECT_TRUE(bytes.contains("Saree\n    1 Rs1234.56 Rs0.00 Rs1234.56\n")) << readableBytes(bytes);
  EXPECT_TRUE(bytes.contains("TOTAL:                 Rs1234.56\n")) << readableBytes(bytes);
}

TEST(RawReceipt, TotalsBlockFollowsThePriceColumnAndTheTaxLine) {
  RawReceiptJob job = jobFor({line("Tea", 40, 1)});
  EXPECT_TRUE(receipt(job).contains("Subtotal:"));
  EXPECT_FALSE(receipt(job).contains("Tax:")) << "no tax line for a bill without tax";
  job.bill.taxAmount = 2;
  job.bill.discountAmount = 5;
  // The subtotal is worked back from the bill's total, which stays 40: 40 + 5 discount - 2 tax =
  // 43.
  EXPECT_TRUE(receipt(job).contains("Subtotal:                                Rs43.00\n"
                                    "Discount:                                -Rs5.00\n"
                                    "Tax:                                      Rs2.00\n"))
      << readableBytes(receipt(job));
  // With the tax line switched off the double rule follows straight after the discount.
  job.format.columns.showPrice = false;
  job.format.columns.showTaxLine = false;
  // The discount shows whatever the switches say, so the lines add up to the total.
  EXPECT_TRUE(receipt(job).contains("Subtotal:                                Rs43.00\n"
                                    "Discount:                                -Rs5.00\n" +
                                    QByteArray(48, '=')))
      << readableBytes(receipt(job));
  // Without a discount and with the price column off, the subtotal goes as well.
  job.bill.discountAmount = 0;
  const QByteArray bare = receipt(job);
  EXPECT_FALSE(bare.contains("Subtotal:"));
  // The rule under the items runs straight into the item count.
  EXPECT_TRUE(bare.contains("Rs40.00\n" + QByteArray(48, '-') + "\nItems: 1\n")) << readableBytes(bare);
}

TEST(RawReceipt, TheLogoComesFirstAndTheCutOnlyWithAutoCut) {
  RawReceiptJob job = jobFor({line("Tea", 40, 1)});
  const QByteArray logo("\x1b\x33\x18" "LOGO", 7);
  // The logo comes after the centring command. ESC 2 behind it restores the default line spacing
  // and ESC d 1 feeds one line before the shop name.
  EXPECT_TRUE(formatBill(job, logo).startsWith(QByteArray("\x1b\x40\x1b\x74\x10\x1b\x61\x01") + logo + "\x1b\x32\x1b\x64\x01"));
  // An empty logo counts as none: bold for the shop name follows the centring directly, with no
  // ESC 2 and no feed.
  EXPECT_TRUE(formatBill(job, QByteArray()).startsWith("\x1b\x40\x1b\x74\x10\x1b\x61\x01\x1b\x45\x01"));
  // The set lines are fed (ESC d n), then the cut feeds to the cutter (GS V 66 0: its count is dots).
  EXPECT_TRUE(receipt(job).endsWith(QByteArray("Please come again\n\x1b\x64\x05\x1d\x56\x42\x00", 25)));
  // A feed of 0 is a valid setting and means that the cut follows the text at once.
  for (const int feed : {0, 1, 15}) {
    job.feedLines = feed;
    const EscPosReading printed = readEscPos(receipt(job));
    EXPECT_TRUE(printed.cut);
    EXPECT_EQ(printed.linesFedBeforeCut, feed);
    EXPECT_EQ(printed.commands.back(), "GS V 66 0");
  }
  job.autoCut = false;
  // Without the cut there is no feed either, although feedLines is still 15 from the loop.
  EXPECT_TRUE(receipt(job).endsWith("Please come again\n"));
}

// At 58 mm the name has 24 characters and the quantity 8. "Paneer Butter Masala Special" would be
// 28, so it wraps; further lines are indented by two. A word of 50 letters is split into 24 + 24 +
// 2 and nothing is lost. Quantities drop needless digits: 1.2504 prints as 1.25.
TEST(RawKot, TicketsWrapLongNamesAndRightAlignQuantities) {
  ShopProfile profile;
  const QDateTime at(QDate(2025, 3, 5), QTime(21, 5));
  const QByteArray ticket = formatKot(true, {QStringLiteral("KOT #: 7")},
                                      {{"Paneer Butter Masala Special Combo", 2}, {"Lemon Tea", 0.5},
                                       {"Idli", 1.2504}, {QString(50, 'X'), 3}},
                                      58, profile, QStringLiteral("KOT - ADD-ON"), at);
  ExpectedBytes expected;
  // GS ! 17 (0x11) doubles both width and height for the title; GS ! 0 takes that back before the
  // shop name.
  expected.cmd({0x1B, 0x40, 0x1B, 0x74, 16, 0x1B, 0x61, 1, 0x1D, 0x21, 17, 0x1B, 0x45, 1}).line("KOT - ADD-ON");
  expected.cmd({0x1B, 0x45, 0, 0x1D, 0x21, 0}).line("Morvado").cmd({0x1B, 0x61, 0}).rule('=', 32);
  expected.line("Date: 05/03/2025  Time: 21:05").cmd({0x1B, 0x45, 1}).line("KOT #: 7").cmd({0x1B, 0x45, 0});
  expected.rule('-', 32).cmd({0x1B, 0x45, 1}).line("Item                         Qty").cmd({0x1B, 0x45, 0});
  expected.rule('-', 32);
  expected.line("Paneer Butter Masala           2").line("  Special Combo");
  expected.line("Lemon Tea                    0.5");
  expected.line("Idli                        1.25");
  expected.line("XXXXXXXXXXXXXXXXXXXXXXXX       3").line("  XXXXXXXXXXXXXXXXXXXXXXXX").line("  XX");
  expected.rule('=', 32).cmd({0x1B, 0x64, 5, 0x1D, 0x56, 0x42, 0});
  EXPECT_BYTES_EQ(ticket, expected.bytes());

  EXPECT_EQ(wrapKotItemName(QString(24, 'A'), 24), QStringList{QString(24, 'A')});
  // An empty name gives one empty line, not an empty list, so there is still a first line.
  EXPECT_EQ(wrapKotItemName(QString(), 24), QStringList{QString()});
}

TEST(RawKot, HeaderRowsFitEachWidthAndTheBoldBlockNeedsHeaderLines) {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Anna's Kitchen");
  const QDateTime at(QDate(2025, 3, 5), QTime(9, 7));
  struct Case {
    int mm;
    QByteArray headerRow;
  };
  // Name and quantity columns fill the whole line: 24 + 8 = 32, 36 + 12 = 48 and 48 + 16 = 64.
  for (const Case& test : {Case{58, "Item" + QByteArray(20, ' ') + QByteArray(5, ' ') + "Qty\n"},
                           Case{80, "Item" + QByteArray(32, ' ') + QByteArray(9, ' ') + "Qty\n"},
                           Case{104, "Item" + QByteArray(44, ' ') + QByteArray(13, ' ') + "Qty\n"}}) {
    const QByteArray ticket = formatKot(false, {}, {{"Tea", 1}}, test.mm, profile, "KITCHEN ORDER", at);
    EXPECT_TRUE(ticket.contains("\x1b\x45\x01" + test.headerRow)) << test.mm << ": " << readableBytes(ticket);
    EXPECT_TRUE(ticket.contains("Anna's Kitchen\n"));
    // The rule straight after the time shows that no empty pair of bold on and bold off is sent.
    EXPECT_TRUE(ticket.contains("Time: 09:07\n" + QByteArray(receiptCharsPerLine(test.mm), '-')))
        << "no bold block without header lines";
    EXPECT_TRUE(ticket.endsWith(QByteArray(receiptCharsPerLine(test.mm), '=') + "\n")) << "no cut without auto-cut";
  }
}

TEST(RawTestPage, NamesThePaperAndItsColumns) {
  const QDateTime at(QDate(2026, 4, 1), QTime(18, 30));
  ExpectedBytes expected;
  // The dot is written as the printer's byte B7; in UTF-8 it would be the two bytes C2 B7.
  expected.cmd({0x1B, 0x40, 0x1B, 0x74, 16, 0x1B, 0x61, 1, 0x1D, 0x21, 17, 0x1B, 0x45, 1}).line("RAW MODE \xB7 58mm");
  expected.cmd({0x1B, 0x45, 0, 0x1D, 0x21, 0, 0x1B, 0x64, 1, 0x1B, 0x61, 0}).line("Printer connected successfully!");
  expected.line("Columns: 32").line("Date: 01/04/2026").line("Time: 18:30").rule('-', 32);
  // Without auto-cut the page ends at the rule; with it, as checked last, the feed and the cut
  // follow.
  EXPECT_BYTES_EQ(getTestPrintBytes(false, 58, at), expected.bytes());
  EXPECT_TRUE(getTestPrintBytes(true, 80, at).contains("RAW MODE \xB7 80mm\n"));
  EXPECT_TRUE(getTestPrintBytes(true, 80, at).contains("Columns: 48\n"));
  EXPECT_TRUE(getTestPrintBytes(true, 80, at).endsWith(QByteArray("\x1b\x64\x05\x1d\x56\x42\x00", 7)));
}

// Names, notes and shop texts are typed by people or received: none of their
// characters may reach the printer as a command. Control characters print as
// "?"; letters the table cannot hold (U+091B and U+0A1D, whose low bytes are
// ESC and GS; an emoji) go only inside a picture's counted data.
TEST(RawText, TextsNeverCarryACommand) {
  const QString hostile = QStringLiteral("A") + QChar(0x1B) + QStringLiteral("@B") + QChar(0x1D) + QStringLiteral("V") +
                          QChar(0x0A) + QChar(0x00) + QChar(0x10) + QChar(0x7F) + QChar(0x091B) + QChar(0x0A1D) +
                          QStringLiteral("\U0001F600\u00E9");
  const QString controlsOnly = QStringLiteral("A") + QChar(0x1B) + QStringLiteral("@B") + QChar(0x1D) +
                               QStringLiteral("V") + QChar(0x0A) + QChar(0x00) + QChar(0x10) + QChar(0x7F) +
                               QStringLiteral("\u00E9");
  const QDateTime at(QDate(2025, 3, 5), QTime(9, 7));
  // Fills text fields of a bill and of a ticket with the same text and joins both jobs into one
  // stream, so the reset and the cut each occur twice in a proper result.
  const auto everyTextOf = [&at](const QString& text) {
    RawReceiptJob job = jobFor({line("Tea", 40, 1)});
    job.items.front().itemName = text;
    job.items.front().hsnCode = text;
    job.profile.shopName = text;
    job.profile.address = text;
    job.profile.phone = text;
    job.bill.customerName = text;
    job.bill.staffName = text;
    job.bill.tableLabel = text;
    job.bill.paymentMode = text;
    job.format.columns.itemHeader = text;
    job.footerLines = {text, text};
    ShopProfile kitchen;
    kitchen.shopName = text;
    return formatBill(job, std::nullopt) + formatKot(true, {text}, {{text, 1}}, 58, kitchen, text, at);
  };
  // The commands the layout itself sends, with their values: an ESC d or GS V with another number
  // would fail. Pictures are matched by their start alone, since their size follows the text.
  const QStringList allowed{"ESC @", "ESC t 16", "ESC a 0", "ESC a 1", "ESC E 0", "ESC E 1", "GS ! 0", "GS ! 16",
                            "GS ! 17", "ESC d 1", "ESC d 5", "GS V 66 0"};
  // Lines with the first text hold letters outside the table and so turn into pictures. The second
  // text keeps to the table, which lets the replaced characters be read back as text.
  for (const QString& text : {hostile, controlsOnly}) {
    const EscPosReading printed = readEscPos(everyTextOf(text));
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    for (const QString& command : printed.commands) {
      EXPECT_TRUE(allowed.contains(command) || command.startsWith("GS v 0 ")) << command.toStdString();
    }
  }
  const EscPosReading plain = readEscPos(everyTextOf(controlsOnly));
  EXPECT_TRUE(plain.images.empty());
  // One "?" stands for each control character: ESC, GS and then the four after the V. The é is in
  // the table and stays.
  EXPECT_TRUE(plain.texts().contains(QStringLiteral("A?@B?V????\u00E9")));
}

}  // namespace
}  // namespace morvado::testing
