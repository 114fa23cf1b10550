// The raw print mode and letters outside the printer's character table: the
// job selects its table (ESC t 16), and a line the table cannot hold goes as a
// picture of that line, which a reader of Hindi and Tamil reads back.
#include "printing/escpos_reader.h"
#include "printing/text_recognition.h"

#include <QRegularExpression>

#include "features/hardware/data/raw_kot_text.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/raw_test_page.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

const QString kHindiName = QStringLiteral("पनीर टिक्का");
const QString kTamilName = QStringLiteral("மசாலா தோசை");

// The Hindi name is the first item and the Tamil one the second, so the pictures come in that
// order and the tests can use front and back. The items add up to the bill: 180 + 120 = 300.
RawReceiptJob receiptOf(int paperWidthMm) {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Anna's Kitchen");
  RawReceiptJob job{
      .bill = Bill{.id = 5, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)), .totalAmount = 300,
                   .paymentMode = "Cash", .billNumber = 5},
      .items = {BillItem{.itemName = kHindiName, .itemPrice = 180, .quantity = 1, .total = 180},
                BillItem{.itemName = kTamilName, .itemPrice = 60, .quantity = 2, .total = 120}},
      .profile = profile,
      .currencySymbol = "Rs",
      .format = ReceiptFormatSettings::fromProfile(profile),
      .paperWidthMm = paperWidthMm,
      .footerLines = resolveReceiptFooterLines(profile)};
  return job;
}

// Also drops the zero-width joiner and non-joiner, which leave no ink of their own. Both sides of
// a comparison go through here, so spacing in the recognized text does not matter.
QString withoutSpaces(QString text) { return text.remove(' ').remove(QChar(0x200C)).remove(QChar(0x200D)); }

// The images the reader found, read in one language.
QStringList readImages(const EscPosReading& printed, const QString& language) {
  QStringList read;
  for (const QImage& image : printed.images) read << withoutSpaces(recognizeTextLine(image, language));
  return read;
}

// The parameter is the roll width in millimetres.
class RawScripts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Both languages must be installed. GTEST_SKIP leaves SetUp at the first missing one, and the
    // test body then does not run.
    for (const char* language : {"hin", "tam"}) {
      if (!textRecognitionAvailable(language)) GTEST_SKIP() << textRecognitionMissing(language).toStdString();
    }
  }
};

TEST_P(RawScripts, HindiAndTamilNamesPrintAsPicturesThatReadBack) {
  // Printed without a logo, so the pictures counted below come from the names alone.
  const EscPosReading printed = readEscPos(formatBill(receiptOf(GetParam()), std::nullopt));
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  // The table is selected right after the reset, because ESC @ puts the printer back to its
  // defaults.
  EXPECT_EQ(printed.commands.mid(0, 2), (QStringList{"ESC @", "ESC t 16"}));
  // No line of text holds what a code page would make of the names.
  for (const QString& line : printed.texts()) {
    // Devanagari starts at U+0900 and Tamil at U+0B80, so a letter of either name in a text line
    // fails here.
    for (const QChar letter : line) EXPECT_LT(letter.unicode(), 0x0250) << line.toStdString();
  }
  // One picture for each name; a line the table can hold, such as the shop name, must not become
  // one.
  ASSERT_EQ(printed.images.size(), 2u);
  EXPECT_TRUE(readImages(printed, "hin").front().contains(withoutSpaces(kHindiName)))
      << readImages(printed, "hin").join(" | ").toStdString();
  EXPECT_TRUE(readImages(printed, "tam").back().contains(withoutSpaces(kTamilName)))
      << readImages(printed, "tam").join(" | ").toStdString();
  // The amounts stay text the printer prints itself.
  EXPECT_TRUE(printed.texts().join('\n').contains("TOTAL:"));
}

// Only the Hindi line becomes a picture. Lemon Tea stays text, with its quantity at the end of the
// same line after at least one space.
TEST_P(RawScripts, AKitchenTicketPrintsAHindiNameWithItsQuantity) {
  const QByteArray ticket = formatKot(true, {QStringLiteral("KOT #: 4")}, {{kHindiName, 2}, {"Lemon Tea", 1}},
                                      GetParam(), ShopProfile{}, QStringLiteral("KITCHEN ORDER"),
                                      QDateTime(QDate(2026, 3, 5), QTime(21, 5)));
  const EscPosReading printed = readEscPos(ticket);
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  ASSERT_EQ(printed.images.size(), 1u);
  EXPECT_TRUE(readImages(printed, "hin").front().contains(withoutSpaces(kHindiName)))
      << readImages(printed, "hin").front().toStdString();
  EXPECT_TRUE(printed.texts().filter(QRegularExpression("^Lemon Tea +1$")).size() == 1)
      << printed.texts().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rolls, RawScripts, ::testing::Values(58, 80));

TEST(RawCodePage, TheTestPagesMiddleDotPrintsAsAMiddleDot) {
  const EscPosReading printed = readEscPos(getTestPrintBytes(true, 80, QDateTime(QDate(2026, 4, 1), QTime(18, 30))));
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  // Table 16 has the middle dot as the single byte B7, so the heading needs no picture. value(0)
  // gives an empty string when no line was printed, which fails the comparison without a crash.
  EXPECT_EQ(printed.texts().value(0), QStringLiteral("RAW MODE \u00B7 80mm"));
}

}  // namespace
}  // namespace morvado::testing
