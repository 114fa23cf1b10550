/*
 * Checks posctl's escpos, kot and test-page commands byte for byte. Expected receipts are built by
 * hand with ExpectedBytes from the command constants below, and shopHeader and closing hold the
 * parts that both paper widths share. The receipts from receiptAt80mm and receiptAt58mm serve as
 * references: the archived, logo and output-file tests compare against the 80 mm one again, so a
 * change of layout must be made there first. Other tests cover raster output, files that cannot be
 * written, and refused input, where exit code 2 stands for bad input and 1 for a failed write.
 */
#include "printing/escpos_reader.h"
#include "printing/expected_bytes.h"
#include "printing/printing_fixtures.h"
#include "support/posctl_run.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Gives an empty array when the file cannot be opened, the same as for an empty file. A missing
// golden or output file therefore shows up as a byte mismatch, not as an error of its own.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ESC @ resets the printer and ESC t 16 then picks the character table; the reset has to come
// first or it would undo the choice. At namespace scope the arrays behind these lists live as long
// as the program, which is what lets every test pass them on.
const std::initializer_list<int> kInit{0x1B, 0x40, 0x1B, 0x74, 16};
const std::initializer_list<int> kCentre{0x1B, 0x61, 1};
const std::initializer_list<int> kLeft{0x1B, 0x61, 0};
const std::initializer_list<int> kBoldOn{0x1B, 0x45, 1};
const std::initializer_list<int> kBoldOff{0x1B, 0x45, 0};
// GS ! keeps the extra width in the high four bits and the extra height in the low four: 16 is
// double width only, 17 is double in both directions.
const std::initializer_list<int> kDoubleWidth{0x1D, 0x21, 16};
const std::initializer_list<int> kNormalSize{0x1D, 0x21, 0};
const std::initializer_list<int> kFeedOne{0x1B, 0x64, 1};
// ESC d 5 feeds five lines, then GS V 66 0 cuts. Five is what posctl uses when --feed is not
// given.
const std::initializer_list<int> kCutAfterFive{0x1B, 0x64, 5, 0x1D, 0x56, 0x42, 0};

// The closing part both widths share after the last "-" rule.
void closing(ExpectedBytes& expected, const char* subtotal, const char* cgst, const char* sgst, const char* total,
             int cpl) {
  // "Items: 3" adds up the quantities, 2 dosas and 1 coffee; the bill has only two rows.
  expected.line(subtotal).line(cgst).line(sgst).rule('=', cpl).line("Items: 3");
  // Size and bold are switched off again before the rule, so that its cpl characters print at
  // normal width.
  expected.cmd(kBoldOn).cmd(kDoubleWidth).line(total).cmd(kNormalSize).cmd(kBoldOff).rule('=', cpl);
  expected.line("Payment: Cash").cmd(kFeedOne).cmd(kCentre).line("Thank you for visiting!").line("Please come again");
  expected.cmd(kCutAfterFive);
}

void shopHeader(ExpectedBytes& expected, int cpl) {
  expected.cmd(kInit).cmd(kCentre).cmd(kBoldOn).line("Anna's Kitchen").cmd(kBoldOff);
  expected.line("12 Gandhi Road, Chennai").line("Tel: 9876543210 | GSTIN: 33ABCDE1234F1Z7");
  // The blank line is fed while still centred and the alignment goes back to the left before the
  // rule. The bytes are compared in order, so swapping the two commands would fail every receipt
  // test that uses this header.
  expected.cmd(kFeedOne).cmd(kLeft).rule('=', cpl);
}

QByteArray receiptAt80mm() {
  ExpectedBytes expected;
  shopHeader(expected, 48);
  // Left and right parts are padded to the full line: 10 characters, 22 spaces and 16 characters
  // make 48. At 58 mm the same parts leave 6 spaces, for 32.
  expected.line("Bill #: 42                      05/03/2025 09:07");
  expected.line("Table: T4 | Dine-in").line("Cashier: Ravi").line("Name: Meena").line("Phone: 9000000001");
  // Titles and amounts share their right edges: Qty ends in column 26, Price in 36 and Total in
  // 48.
  expected.rule('-', 48).cmd(kBoldOn).line("Item                   Qty     Price       Total").cmd(kBoldOff);
  expected.rule('-', 48);
  // The price is before tax and the total after it: 2 × 80.00 = 160.00, plus 5% is 168.00.
  expected.line("Masala Dosa              2   Rs80.00    Rs168.00").line("  HSN: 2106");
  expected.line("Filter Coffee            1   Rs30.00     Rs31.50");
  expected.rule('-', 48);
  // The subtotal is before tax, 160.00 + 30.00 = 190.00. The 9.50 of tax is split evenly into CGST
  // and SGST of 4.75 each, which gives 199.50.
  closing(expected, "Subtotal:                               Rs190.00", "CGST:                                     Rs4.75",
          "SGST:                                     Rs4.75", "TOTAL:                                  Rs199.50", 48);
  return expected.bytes();
}

QByteArray receiptAt58mm() {
  ExpectedBytes expected;
  shopHeader(expected, 32);
  expected.line("Bill #: 42      05/03/2025 09:07");
  expected.line("Table: T4 | Dine-in").line("Cashier: Ravi").line("Name: Meena").line("Phone: 9000000001");
  // At 32 columns the right edges are 15 for Qty, 23 for Price and 32 for Total.
  expected.rule('-', 32).cmd(kBoldOn).line("Item        Qty   Price    Total").cmd(kBoldOff).rule('-', 32);
  // Narrow paper: the whole name on its own line, then the amounts under their titles, a space before each.
  expected.line("Masala Dosa").line("              2 Rs80.00 Rs168.00").line("  HSN: 2106");
  expected.line("Filter Coffee").line("              1 Rs30.00  Rs31.50");
  expected.rule('-', 32);
  closing(expected, "Subtotal:               Rs190.00", "CGST:                     Rs4.75",
          "SGST:                     Rs4.75", "TOTAL:                  Rs199.50", 32);
  return expected.bytes();
}

TEST(PosctlEscpos, WritesTheReceiptTextOfABillAt80And58mm) {
  // No --mm here: 80 mm is the default width.
  const PosctlRun at80 = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill.json")});
  EXPECT_EQ(at80.exitCode, 0) << at80.err.toStdString();
  EXPECT_BYTES_EQ(at80.bytes, receiptAt80mm());

  const PosctlRun at58 = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("--mm"),
                               QStringLiteral("58")});
  EXPECT_EQ(at58.exitCode, 0) << at58.err.toStdString();
  EXPECT_BYTES_EQ(at58.bytes, receiptAt58mm());
}

TEST(PosctlEscpos, AnArchivedVoidedInvoicePrintsItsVoidMarkBuyerAndIntegratedTax) {
  ExpectedBytes expected;
  expected.cmd(kInit).cmd(kCentre).cmd(kBoldOn).line("Lakshmi Silks").cmd(kBoldOff).line("GSTIN: 33ABCDE1234F1Z7");
  expected.cmd(kFeedOne).cmd(kLeft).rule('=', 48);
  expected.line("Invoice #: INV/2024-25/0007     30/11/2024 21:45");
  expected.line("*** VOID ***").line("Takeaway").line("Buyer GSTIN: 29ABCDE1234F1ZW");
  expected.line("Place of supply: 29-Karnataka");
  // This table has a Tax column, which moves the right edges to 22, 31, 37 and 48.
  expected.rule('-', 48).cmd(kBoldOn).line("Item               Qty    Price   Tax      Total").cmd(kBoldOff);
  expected.rule('-', 48).line("Silk Saree           1  1200.00 60.00    1260.00").line("  HSN: 5007");
  expected.rule('-', 48);
  // The symbol only on the grand total; another state's buyer pays integrated tax.
  expected.line("Subtotal:                                1250.00").line("Discount:                                 -50.00");
  expected.line("IGST @5%:                                  60.00").rule('=', 48).line("Items: 1");
  expected.cmd(kBoldOn).cmd(kDoubleWidth).line("TOTAL:                                 Rs1260.00");
  expected.cmd(kNormalSize).cmd(kBoldOff).rule('=', 48).line("Payment: UPI");
  expected.cmd(kFeedOne).cmd(kCentre).line("Thank you for visiting!").line("Please come again");
  // Three lines instead of kCutAfterFive, because the run below passes --feed 3.
  expected.cmd({0x1B, 0x64, 3, 0x1D, 0x56, 0x42, 0});

  const PosctlRun run = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill_archived_void.json"),
                              QStringLiteral("--feed"), QStringLiteral("3")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_BYTES_EQ(run.bytes, expected.bytes());
}

// The raster receipt is the drawn text page; its golden files were checked by
// eye as images. The frame around the image data is checked byte for byte.
TEST(PosctlEscpos, WritesTheRasterReceiptOfABillAt80And58mm) {
  struct Case {
    const char* mm;
    const char* golden;
    // Bytes in one row of dots, eight dots to a byte: 72 bytes are 576 dots, 48 bytes are 384.
    int rowBytes;
  };
  for (const Case& test : {Case{"80", "receipt_bill_80mm_raster.bin", 72}, Case{"58", "receipt_bill_58mm_raster.bin", 48}}) {
    const PosctlRun run = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("--raster"),
                                QStringLiteral("--mm"), QString::fromLatin1(test.mm)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray& bytes = run.bytes;
    const EscPosReading printed = readEscPos(bytes);
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    // A raster receipt holds pictures only; any text line here would mean that text and raster
    // output got mixed.
    EXPECT_TRUE(printed.lines.empty());
    ASSERT_FALSE(printed.images.empty());
    for (const QImage& band : printed.images) {
      EXPECT_EQ(band.width(), test.rowBytes * 8);
      EXPECT_LE(band.height(), 512);
    }
    EXPECT_EQ(printed.linesFedBeforeCut, 5);
    // ESC 2 puts the line spacing back to its default before ESC d 5, so the five fed lines have
    // their normal height. Then comes the cut.
    EXPECT_EQ(bytes.right(9).toHex(), QByteArray("1b321b64051d564200"));
    // The golden comparison comes after the structural checks, whose messages say more about what
    // changed than a difference in bytes does.
    EXPECT_BYTES_EQ(bytes, fileBytes(fixture(test.golden)));
  }
}

TEST(PosctlEscpos, AnArchivedBillPrintsLikeTheSameLiveBill) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QByteArray live = fileBytes(fixture("receipt_bill.json"));
  QByteArray archived = live;
  // Only the two keys are renamed, quotes and colon included, so the same words inside values stay
  // as they are. Both have to change together to turn the bill into an archived one.
  archived.replace("\"bill\":", "\"archivedBill\":").replace("\"items\":", "\"archivedItems\":");
  const QString path = QDir(folder.path()).filePath(QStringLiteral("archived.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(archived);
  file.close();
  const PosctlRun run = runPosctl({QStringLiteral("escpos"), path});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_BYTES_EQ(run.bytes, receiptAt80mm());
}

TEST(PosctlEscpos, TheShopLogoPrintsAboveTheShopNameInTextAndRaster) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // 48 rows make two full stripes of 24, and 96 dots fill 12 whole bytes, so the expected bytes
  // below need no padding or partly black bytes.
  QImage logo(96, 48, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(QDir(folder.path()).filePath(QStringLiteral("logo.png"))));
  QByteArray withLogo = fileBytes(fixture("receipt_bill.json"));
  // Depends on the exact spacing of "shop": { in the fixture. If that text were written
  // differently nothing would be replaced, and the logo checks below would fail.
  withLogo.replace("\"shop\": {", "\"shop\": {\"logoPath\": \"logo.png\", ");
  const QString path = QDir(folder.path()).filePath(QStringLiteral("bill.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(withLogo);
  file.close();

  const PosctlRun text = runPosctl({QStringLiteral("escpos"), path});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  // Two stripes of 24 rows, 576 dots wide, then the header as without a logo.
  const QByteArray stripes = text.bytes.mid(8, text.bytes.indexOf("\x1b\x32\x1b\x64\x01") - 8);
  // The first 8 bytes are kInit and kCentre. ESC 3 24 then sets the line spacing to the height of
  // a stripe, so that the stripes join without a gap, and each ESC * 33 gives its width as low and
  // high byte: 0x40 + 2 × 256 = 576.
  EXPECT_TRUE(text.bytes.startsWith("\x1b\x40\x1b\x74\x10\x1b\x61\x01\x1b\x33\x18\x1b\x2a\x21\x40\x02"));
  EXPECT_EQ(stripes.count("\x1b\x2a\x21\x40\x02"), 2);
  // The 5 bytes skipped on the left are ESC 2 and ESC d 1, which end the logo; the 5 on the right
  // are kInit. Both sides thus start at kCentre, which is sent a second time after the logo.
  EXPECT_BYTES_EQ(text.bytes.mid(text.bytes.indexOf("\x1b\x32\x1b\x64\x01") + 5), receiptAt80mm().mid(5));

  const PosctlRun raster = runPosctl({QStringLiteral("escpos"), path, QStringLiteral("--raster")});
  ASSERT_EQ(raster.exitCode, 0) << raster.err.toStdString();
  // The logo's black rows are the first rows of the page: 96 dots, centred.
  EXPECT_EQ(raster.bytes.mid(10, 72).toHex(), (QByteArray(30, '\0') + QByteArray(12, char(0xFF)) + QByteArray(30, '\0')).toHex());
}

TEST(PosctlEscpos, WritesToTheFileGivenAndLeavesStandardOutputEmpty) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString out = QDir(folder.path()).filePath(QStringLiteral("receipt.bin"));
  const PosctlRun run = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("-o"), out});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.bytes.isEmpty());
  EXPECT_BYTES_EQ(fileBytes(out), receiptAt80mm());

  // The folder "none" does not exist, so the file cannot be created. The bill itself is fine,
  // hence exit code 1 and not 2.
  const PosctlRun unwritable = runPosctl({QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("-o"),
                                     QDir(folder.path()).filePath(QStringLiteral("none/receipt.bin"))});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_TRUE(unwritable.err.contains(QStringLiteral("cannot be written"))) << unwritable.err.toStdString();
}

TEST(PosctlEscpos, RefusesMalformedFixturesAndArgumentsAndSaysWhy) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* fixture;
    const char* message;
  };
  // Each text is wrong in one way, so the message is certain to be about that. Keys are
  // case-sensitive ("totalamount" is unknown), a number in quotes is not taken as a number, and
  // items are counted from 1 in messages.
  const Case cases[] = {
      {"{\"bill\": ", "not JSON text"},
      {"{\"items\": []}", "give one of \"bill\" and \"archivedBill\""},
      {"{\"bill\": {\"id\": 1, \"billDateTime\": \"2025-03-05T09:07:00\", \"totalAmount\": 1}, \"items\": []}",
       "bill: \"paymentMode\" is missing"},
      {"{\"bill\": {\"id\": 1, \"billDateTime\": \"yesterday\", \"totalAmount\": 1, \"paymentMode\": \"Cash\"}, "
       "\"items\": []}",
       "bill: \"billDateTime\" is not a date and time"},
      {"{\"bill\": {\"id\": 1, \"billDateTime\": \"2025-03-05T09:07:00\", \"totalAmount\": 1, \"paymentMode\": \"Cash\", "
       "\"totalamount\": 2}, \"items\": []}",
       "bill: unknown key \"totalamount\""},
      {"{\"bill\": {\"id\": 1, \"billDateTime\": \"2025-03-05T09:07:00\", \"totalAmount\": 1, \"paymentMode\": \"Cash\"}, "
       "\"items\": [{\"id\": 1, \"billId\": 1, \"itemName\": \"A\", \"itemPrice\": \"10\", \"taxPercent\": 0, "
       "\"quantity\": 1, \"total\": 10}]}",
       "items 1: \"itemPrice\" is not a number"},
      {"{\"bill\": {\"id\": 1, \"billDateTime\": \"2025-03-05T09:07:00\", \"totalAmount\": 1, \"paymentMode\": \"Cash\"}, "
       "\"items\": [], \"shop\": {\"shopname\": \"A\"}}",
       "shop: unknown key \"shopname\""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bill%1.json").arg(i));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cases[i].fixture);
    file.close();
    const PosctlRun run = runPosctl({QStringLiteral("escpos"), path});
    EXPECT_EQ(run.exitCode, 2) << cases[i].fixture;
    EXPECT_TRUE(run.bytes.isEmpty());
    // Compared as a whole, so nothing else may appear on the error output. Passing both values to
    // one arg call keeps a percent sign in the path from being taken for a placeholder.
    EXPECT_EQ(run.err, QStringLiteral("posctl escpos: %1: %2\n").arg(path, QString::fromUtf8(cases[i].message)));
  }

  // Here the arguments are wrong, not the file: no file, an unsupported width, --mm without its
  // value, --raster for a kitchen ticket, and a file for test-page, which takes none.
  const QStringList wrongArguments[] = {
      {QStringLiteral("escpos")},
      {QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("--mm"), QStringLiteral("76")},
      {QStringLiteral("escpos"), fixture("receipt_bill.json"), QStringLiteral("--mm")},
      {QStringLiteral("kot"), fixture("receipt_bill.json"), QStringLiteral("--raster")},
      {QStringLiteral("test-page"), fixture("receipt_bill.json")},
  };
  for (const QStringList& arguments : wrongArguments) {
    const PosctlRun run = runPosctl(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.bytes.isEmpty());
    // Only the start is fixed: the message has to name the command that refused, while the rest of
    // its wording is free.
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("posctl ") + arguments.front() + QStringLiteral(": ")))
        << run.err.toStdString();
  }
}

TEST(PosctlKotAndTestPage, WriteTheTicketOfABillAndTheTestPage) {
  ExpectedBytes ticket;
  ticket.cmd(kInit).cmd(kCentre).cmd({0x1D, 0x21, 17}).cmd(kBoldOn).line("KITCHEN ORDER").cmd(kBoldOff).cmd(kNormalSize);
  ticket.line("Anna's Kitchen").cmd(kLeft).rule('=', 32).line("Date: 05/03/2025  Time: 09:07");
  ticket.cmd(kBoldOn).line("Bill #: 42").line("Table: T4").line("Type: Dine-in").line("By: Ravi").cmd(kBoldOff);
  ticket.rule('-', 32).cmd(kBoldOn).line("Item                         Qty").cmd(kBoldOff).rule('-', 32);
  // The ticket ends with this rule: --no-cut drops the feed as well as the cut.
  ticket.line("Masala Dosa                    2").line("Filter Coffee                  1").rule('=', 32);
  const PosctlRun kot = runPosctl({QStringLiteral("kot"), fixture("receipt_bill.json"), QStringLiteral("--mm"),
                              QStringLiteral("58"), QStringLiteral("--no-cut")});
  EXPECT_EQ(kot.exitCode, 0) << kot.err.toStdString();
  EXPECT_BYTES_EQ(kot.bytes, ticket.bytes());

  ExpectedBytes page;
  // The middle dot is the single byte B7 of the selected character table, not the two bytes it has
  // in UTF-8.
  page.cmd(kInit).cmd(kCentre).cmd({0x1D, 0x21, 17}).cmd(kBoldOn).line("RAW MODE \xB7 80mm").cmd(kBoldOff);
  page.cmd(kNormalSize).cmd(kFeedOne).cmd(kLeft).line("Printer connected successfully!").line("Columns: 48");
  page.line("Date: 01/04/2026").line("Time: 18:30").rule('-', 48).cmd(kCutAfterFive);
  // --at fixes the printed date and time; with the running clock the bytes would differ from one
  // run to the next.
  const PosctlRun test = runPosctl({QStringLiteral("test-page"), QStringLiteral("--at"), QStringLiteral("2026-04-01T18:30")});
  EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
  EXPECT_BYTES_EQ(test.bytes, page.bytes());
}

}  // namespace
}  // namespace morvado::testing
