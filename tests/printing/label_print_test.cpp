/*
 * Checks barcode data, single labels and A4 sticker sheets by generating PDFs and reading them
 * back with poppler and ZXing. The helpers label and entry fill in the currency and a price, so a
 * test names only what it varies. Codes are tested first as plain strings, then as symbols decoded
 * from a rendered page, or as a LabelCodeError that stops the whole job.
 */
#include "printing/pdf_reading.h"

#include "core/utils/run_task.h"
#include "domain/upi_payment_link.h"
#include "features/hardware/data/barcode_symbol.h"
#include "features/hardware/data/label_print_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace morvado::testing {
namespace {

// The price is fixed at 80, which the page test reads back as ₹80.00. A LabelCodeError raised
// inside the task comes out of this call, and the refusal tests depend on that.
QByteArray label(LabelBarcodeType type, std::optional<QString> code, const QString& name, LabelSize size,
                 int copies = 1) {
  return runTaskToCompletion(
      LabelPrintService::generateLabel(type, QStringLiteral("₹"), std::move(code), name, size, copies, 80));
}

// A count of 0 stands for an item that is listed but gets no sticker.
LabelSheetEntry entry(const QString& name, std::optional<QString> code, int count) {
  LabelSheetEntry sheetEntry{.count = count};
  sheetEntry.item.name = name;
  sheetEntry.item.price = 12.5;
  sheetEntry.item.code = std::move(code);
  return sheetEntry;
}

TEST(LabelBarcodeData, EanKeepsTwelveDigitsAndOtherSymbolsTakeTheTextAsItIs) {
  struct Case {
    const char* data;
    bool ean;
    const char* encoded;
  };
  // For EAN, characters other than digits are dropped, the first 12 digits are kept and short
  // codes are filled with zeros on the left. "8901-2345-6789-0123" has 16 digits and keeps
  // 890123456789, while "Dosa" has none and becomes twelve zeros.
  for (const Case& c : {Case{"8901-2345-6789-0123", true, "890123456789"}, Case{"12345", true, "000000012345"},
                        Case{"Dosa", true, "000000000000"}, Case{"8901234567890", true, "890123456789"},
                        Case{"ITEM-42 b", false, "ITEM-42 b"}}) {
    EXPECT_EQ(LabelPrintService::sanitizeBarcodeData(QString::fromUtf8(c.data), c.ean), QString::fromUtf8(c.encoded))
        << c.data;
  }
}

TEST(LabelBarcodeData, EanCodesThatWouldScanAsAnotherCodeAreNamed) {
  // Twelve digits pass without a check digit, thirteen only with the right one. For 890123456789
  // the digits weighted 1 and 3 in turn add up to 130, so the check digit is 0 and 8901234567890
  // is sound.
  for (const char* sound : {"890123456789", "8901234567890", "4006381333931"}) {
    EXPECT_EQ(ean13CodeProblem(QString::fromUtf8(sound)), std::nullopt) << sound;
  }
  // "8901-234567890" would have 13 digits without its hyphen and is still refused, as this check
  // does not strip characters the way sanitizeBarcodeData does. 8901234567897 has the right length
  // but ends in 7 instead of 0.
  for (const char* faulty : {"12345", "8901-234567890", "89012345678901", "8901234567897", "Dosa", ""}) {
    EXPECT_NE(ean13CodeProblem(QString::fromUtf8(faulty)), std::nullopt) << faulty;
  }
}

TEST(LabelPdf, SymbolsDecodeBackToTheItemsCode) {
  const QString upi = buildUpiPaymentUri(QStringLiteral("annas.kitchen@okaxis"), QStringLiteral("Anna's Kitchen"),
                                         Money::fromPaise(19950), QStringLiteral("Bill 42"));
  struct Case {
    LabelBarcodeType type;
    LabelSize size;
    std::optional<QString> code;
    QString name;
    std::string decoded;
  };
  // A scanner reports an EAN-13 with its check digit, so the 12-digit code comes back with 13
  // digits. Rows without a code expect the name, which also covers text outside ASCII in a QR
  // code.
  const std::vector<Case> cases{
      {LabelBarcodeType::code128, LabelSize::small, QStringLiteral("ITEM-42"), QStringLiteral("Masala Dosa"), "ITEM-42"},
      {LabelBarcodeType::code128, LabelSize::medium, std::nullopt, QStringLiteral("Filter Coffee"), "Filter Coffee"},
      {LabelBarcodeType::ean13, LabelSize::small, QStringLiteral("890123456789"), QStringLiteral("Tea"), "8901234567890"},
      {LabelBarcodeType::ean13, LabelSize::large, QStringLiteral("4006381333931"), QStringLiteral("Pen"), "4006381333931"},
      {LabelBarcodeType::qrCode, LabelSize::medium, upi, QStringLiteral("Pay"), upi.toStdString()},
      {LabelBarcodeType::qrCode, LabelSize::medium, std::nullopt, QStringLiteral("மசாலா தோசை"),
       QStringLiteral("மசாலா தோசை").toStdString()},
  };
  for (const Case& c : cases) {
    const std::vector<QImage> pages = pdfPageImages(label(c.type, c.code, c.name, c.size), 600);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(decodeSymbols(pages[0]), std::vector<std::string>{c.decoded}) << c.decoded;
  }
}

// A symbol the label cannot hold at a module a scanner reads is refused, not shrunk into one that does not scan.
TEST(LabelPdf, ASymbolTooDenseForItsLabelIsRefused) {
  const QString upi = buildUpiPaymentUri(QStringLiteral("annas.kitchen@okaxis"), QStringLiteral("Anna's Kitchen"),
                                         Money::fromPaise(19950), QStringLiteral("Bill 42"));
  // The same payment link decodes from a medium label in the test above, so here it is the label's
  // size that causes the refusal.
  EXPECT_THROW(label(LabelBarcodeType::qrCode, upi, QStringLiteral("Pay"), LabelSize::small), LabelCodeError);
}

TEST(LabelPdf, OnePageOfTheLabelsSizePerCopyWithNamePriceAndCode) {
  const QByteArray pdf = label(LabelBarcodeType::ean13, QStringLiteral("890123456789"), QStringLiteral("Tea"),
                               LabelSize::small, 3);
  const std::vector<QSizeF> pages = pdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 3u);
  for (const QSizeF& page : pages) {
    // A small label is 50 by 25 mm: 50 / 25.4 * 72 is 141.73 points and 25 / 25.4 * 72 is 70.87.
    EXPECT_NEAR(page.width(), 141.73, 0.5);
    EXPECT_NEAR(page.height(), 70.87, 0.5);
  }
  // Reading page 3 shows that the last copy carries the full content too. The 13-digit number with
  // its check digit comes before the 12-digit code as it was entered.
  EXPECT_TRUE(linesInOrder(pdfLines(pdf, 3), {"^Tea$", "^₹80.00$", "^8901234567890$", "^890123456789$"}));
}

TEST(LabelPdf, EanLabelRefusesACodeThatWouldNotFindTheItem) {
  // With no code the name is used instead, and "Dosa" fails the same check as "12345".
  for (const std::optional<QString>& code : {std::optional<QString>(QStringLiteral("12345")), std::optional<QString>()}) {
    try {
      label(LabelBarcodeType::ean13, code, QStringLiteral("Dosa"), LabelSize::medium);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the second code is still tried.
      ADD_FAILURE() << "printed an EAN-13 label of " << code.value_or("the name").toStdString();
    } catch (const LabelCodeError& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("is not 12 or 13 digits"))) << error.what();
    }
  }
}

// Stickers fill the A4 pages left to right and top to bottom inside 10 mm margins.
TEST(LabelSheet, FortySmallStickersFillOneSheetAndSevenOnTheNext) {
  std::vector<LabelSheetEntry> entries;
  // Twenty entries of two copies make 40 stickers. Names start with S and codes with C, so the
  // word filter below can pick out one word for each sticker.
  for (int i = 1; i <= 20; ++i) entries.push_back(entry(QStringLiteral("S%1").arg(i), QStringLiteral("C%1").arg(i), 2));
  entries.push_back(entry(QStringLiteral("Never"), QStringLiteral("C0"), 0));
  const QByteArray pdf = runTaskToCompletion(LabelPrintService::generateA4StickerSheet(
      LabelBarcodeType::code128, QStringLiteral("₹"), entries, LabelSize::small));
  const std::vector<QSizeF> pages = pdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0].width(), 595.28, 0.5);

  // In points: the 10 mm margin and the 50 by 25 mm sticker. Between its margins an A4 page has
  // room for 3 columns and 11 rows, which gives the 33 places used below.
  const double margin = 28.35, width = 141.73, height = 70.87;
  std::vector<PdfWord> names;
  for (const PdfWord& word : pdfWords(pdf)) {
    if (word.text.startsWith('S')) names.push_back(word);
  }
  // Puts the words into reading order. The tops are rounded so that tiny differences within a row
  // do not outweigh the left edge.
  std::sort(names.begin(), names.end(), [](const PdfWord& a, const PdfWord& b) {
    return std::tuple(a.page, std::round(a.box.top()), a.box.left()) < std::tuple(b.page, std::round(b.box.top()), b.box.left());
  });
  std::map<int, int> perPage;
  int index = 0;
  for (const PdfWord& word : names) {
    // The sticker with index 33 is the first of the second page: its place is 0, its page 33 / 33
    // + 1 = 2 and its name S17, from 33 / 2 + 1.
    const int place = index % 33;
    EXPECT_EQ(word.text, QStringLiteral("S%1").arg(index / 2 + 1));
    EXPECT_EQ(word.page, index / 33 + 1) << word.text.toStdString();
    // Place 4 is the second column of the second row, so its name must be centred at 28.35 + 1.5 *
    // 141.73, about 240.9 points.
    EXPECT_NEAR(word.box.center().x(), margin + (place % 3 + 0.5) * width, 1) << word.text.toStdString();
    EXPECT_GT(word.box.top(), margin + (place / 3) * height) << word.text.toStdString();
    EXPECT_LT(word.box.bottom(), margin + (place / 3 + 1) * height) << word.text.toStdString();
    ++perPage[word.page];
    ++index;
  }
  // The counts also catch missing stickers, since the loop above checks only the names it was
  // given.
  EXPECT_EQ(perPage, (std::map<int, int>{{1, 33}, {2, 7}}));
}

TEST(LabelSheet, NoStickersGiveOnePageSayingSo) {
  const QByteArray pdf = runTaskToCompletion(LabelPrintService::generateA4StickerSheet(
      LabelBarcodeType::qrCode, QStringLiteral("₹"), {entry(QStringLiteral("Tea"), std::nullopt, 0)}, LabelSize::large));
  EXPECT_EQ(pdfPageSizes(pdf).size(), 1u);
  EXPECT_EQ(pdfLines(pdf), QStringList{"No items selected for printing."});
}

TEST(LabelSheet, AnEanSheetNamesEveryItemWhoseCodeWouldNotScan) {
  // Only the first code is sound: the second is too short and the third has a wrong check digit.
  // The error has to name both faulty ones, not stop at the first.
  const std::vector<LabelSheetEntry> entries{entry(QStringLiteral("Tea"), QStringLiteral("890123456789"), 1),
                                             entry(QStringLiteral("Dosa"), QStringLiteral("12345"), 1),
                                             entry(QStringLiteral("Vada"), QStringLiteral("8901234567897"), 1)};
  try {
    runTaskToCompletion(
        LabelPrintService::generateA4StickerSheet(LabelBarcodeType::ean13, QStringLiteral("₹"), entries, LabelSize::medium));
    ADD_FAILURE() << "the sheet was printed";
  } catch (const LabelCodeError& error) {
    const QString message = QString::fromUtf8(error.what());
    EXPECT_TRUE(message.contains(QStringLiteral("\"12345\""))) << error.what();
    EXPECT_TRUE(message.contains(QStringLiteral("\"8901234567897\" does not end in its EAN-13 check digit (0)")))
        << error.what();
    // The quote after the 9 matters: without it the pattern would also match inside 8901234567897,
    // which the message does contain.
    EXPECT_FALSE(message.contains(QStringLiteral("890123456789\" "))) << error.what();
  }
}

}  // namespace
}  // namespace morvado::testing
