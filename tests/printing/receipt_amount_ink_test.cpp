// No amount is ever cut: on every roll width each amount of the item rows and
// the totals prints whole, as its own word, with ink from its first letter to
// its last in the picture the printer gets at 203 dpi; names give way.
#include "printing/escpos_reader.h"
#include "printing/pdf_reading.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// PDF positions are in points of 1/72 inch, so one point is 203 / 72, about 2.82 dots.
constexpr double kPrinterDpi = 203;

// The amounts are written with the symbol and two decimals, just as the PDF has to show them. One
// that appears several times on the receipt is listed once.
struct AmountCase {
  const char* name;
  QString symbol;
  std::vector<BillItem> items;
  QStringList amounts;  // every amount the receipt must show whole
};

// In the first case 4 x 2750 = 11000 and the tea's 6.60 make 11006.60, which no item row shows, so
// it can only be found in the totals. In the second, price, row amount and total are the same
// text.
std::vector<AmountCase> amountCases() {
  return {
      {"a sale of 11,006.60",
       QStringLiteral("€"),
       {BillItem{.itemName = "Basmati Rice Premium 25 kg", .itemPrice = 4, .quantity = 2750, .total = 11000},
        BillItem{.itemName = "Tea", .itemPrice = 6.6, .quantity = 1, .total = 6.6}},
       {"€4.00", "€11000.00", "€6.60", "€11006.60"}},
      {"a single line of 12,345.50",
       QStringLiteral("₹"),
       {BillItem{.itemName = "Silk Saree", .itemPrice = 12345.5, .quantity = 1, .total = 12345.5}},
       {"₹12345.50"}},
      {"a bill of 1,260",
       QStringLiteral("₹"),
       {BillItem{.itemName = "Thali", .itemPrice = 630, .quantity = 2, .total = 1260}},
       {"₹630.00", "₹1260.00"}},
  };
}

// Both tests start from this job, so the PDF and the text receipt are checked with the same bill,
// items and format.
PdfReceiptJob jobOf(const AmountCase& test, int paperWidthMm) {
  PdfReceiptJob job;
  job.bill = Bill{.id = 3, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)), .paymentMode = "Cash",
                  .billNumber = 3};
  for (const BillItem& item : test.items) job.bill.totalAmount += item.total;
  job.items = test.items;
  job.profile.shopName = QStringLiteral("Anna's Kitchen");
  job.currencySymbol = test.symbol;
  job.format = ReceiptFormatSettings::fromProfile(job.profile);
  // The tax column takes room in the item rows, which leaves less for names and amounts.
  job.format.columns.showTax = true;
  job.paperWidthMm = paperWidthMm;
  job.footerLines = resolveReceiptFooterLines(job.profile);
  return job;
}

// Looks for one pixel darker than mid grey. The box is clipped to the picture, so pixel is not
// called outside it, and a box wholly outside gives false. QRect's right and bottom are its last
// column and row, hence the <=.
bool inked(const QImage& raster, const QRect& box) {
  for (int y = std::max(0, box.top()); y <= std::min(raster.height() - 1, box.bottom()); ++y) {
    for (int x = std::max(0, box.left()); x <= std::min(raster.width() - 1, box.right()); ++x) {
      if (qGray(raster.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

// The word's first and last letter both leave ink, and it lies on the paper.
::testing::AssertionResult printedWhole(const QImage& raster, const PdfWord& word) {
  const QRectF dots(word.box.topLeft() * kPrinterDpi / 72, word.box.size() * kPrinterDpi / 72);
  // An average width, as the letters are not measured singly: a word of 9 characters that is 126
  // dots wide counts 14 for each.
  const double letter = dots.width() / double(word.text.size());
  const int top = int(dots.top());
  const int bottom = int(dots.bottom());
  // At least one dot wide, since a box of width 0 would hold no pixel to find.
  const QRect first(int(dots.left()), top, std::max(1, int(letter)), bottom - top);
  const QRect last(int(dots.right() - letter), top, std::max(1, int(letter)), bottom - top);
  // inked clips its box, so a word partly off the paper could still show ink; this has to be
  // checked first.
  if (dots.left() < 0 || dots.right() > raster.width()) {
    return ::testing::AssertionFailure() << word.text.toStdString() << " runs off the paper";
  }
  if (!inked(raster, first)) return ::testing::AssertionFailure() << word.text.toStdString() << " lost its start";
  if (!inked(raster, last)) return ::testing::AssertionFailure() << word.text.toStdString() << " lost its end";
  return ::testing::AssertionSuccess();
}

class ReceiptAmountInk : public ::testing::TestWithParam<int> {};

TEST_P(ReceiptAmountInk, EveryAmountOfTheStrictReceiptPrintsWhole) {
  const int mm = GetParam();
  for (const AmountCase& test : amountCases()) {
    SCOPED_TRACE(test.name);
    // The picture and the word positions come from the same PDF, so a word's box can be looked up
    // in the picture.
    const QByteArray pdf = PdfReceiptGenerator::receiptPdf(jobOf(test, mm));
    const QImage raster = pdfPageImages(pdf, int(kPrinterDpi)).at(0);
    const std::vector<PdfWord> words = pdfWords(pdf);
    QStringList expected = test.amounts;
    expected << "TOTAL:";
    for (const QString& amount : expected) {
      int found = 0;
      for (const PdfWord& word : words) {
        // Only an exact match counts: an amount that touches its neighbour or is broken in two
        // makes other words, and found stays 0. Each match must also leave ink.
        if (word.text != amount) continue;
        ++found;
        EXPECT_TRUE(printedWhole(raster, word)) << mm << " mm";
      }
      EXPECT_GE(found, 1) << amount.toStdString() << " is no word of its own at " << mm << " mm";
    }
  }
}

TEST_P(ReceiptAmountInk, EveryAmountOfTheTextReceiptPrintsWhole) {
  const int mm = GetParam();
  for (const AmountCase& test : amountCases()) {
    SCOPED_TRACE(test.name);
    const PdfReceiptJob pdfJob = jobOf(test, mm);
    RawReceiptJob job{.bill = pdfJob.bill, .items = pdfJob.items, .profile = pdfJob.profile,
                      .currencySymbol = pdfJob.currencySymbol, .format = pdfJob.format, .paperWidthMm = mm,
                      .footerLines = pdfJob.footerLines};
    const EscPosReading printed = readEscPos(formatBill(job, std::nullopt));
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    QStringList words;
    for (const EscPosPrintedLine& line : printed.lines) {
      // Laid out within the line (the grand total for normal width, printed at double width).
      EXPECT_LE(line.text.size(), receiptCharsPerLine(mm)) << line.text.toStdString();
      // Split at spaces, so an amount run together with the next column is not found below.
      words << line.text.split(' ', Qt::SkipEmptyParts);
    }
    for (const QString& amount : test.amounts) {
      // The printer's table has no rupee sign, so ₹1260.00 is looked for as Rs1260.00. The euro
      // sign is in the table and stays.
      const QString shown = QString(amount).replace(QStringLiteral("₹"), QStringLiteral("Rs"));
      EXPECT_TRUE(words.contains(shown)) << shown.toStdString() << " at " << mm << " mm:\n"
                                         << printed.texts().join('\n').toStdString();
    }
  }
}

// The rolls give lines of 32, 48 and 64 characters; the narrowest leaves the amounts the least
// room.
INSTANTIATE_TEST_SUITE_P(Rolls, ReceiptAmountInk, ::testing::Values(58, 80, 104));

}  // namespace
}  // namespace morvado::testing
