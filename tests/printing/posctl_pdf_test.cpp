/*
 * Runs posctl with real arguments through runPosctl and judges its exit code, its error text and
 * the bytes it puts on standard output. A PDF is read back as text lines, page sizes and font
 * names, so drawing details may change as long as the lines keep their wording and order. Thermal
 * output goes through readEscPos, which gives pictures, text lines and a list of problems. Runs
 * that should succeed are asserted to exit with 0 before their output is parsed, so a failure
 * shows posctl's own message first.
 */
#include "printing/escpos_reader.h"
#include "printing/ink_likeness.h"
#include "printing/pdf_reading.h"
#include "printing/printing_fixtures.h"
#include "support/posctl_run.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/pdf_raster.h"
#include "running_engine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

TEST(PosctlPdf, ReceiptGoesToStandardOutputOrTheFileAtTheGivenWidth) {
  const PosctlRun out = runPosctl({"pdf-receipt", fixture("receipt_bill.json"), "--mm", "58"});
  ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
  EXPECT_TRUE(linesInOrder(pdfLines(out.bytes), {"^Anna's Kitchen$", "^Masala Dosa$", "^TOTAL: ₹199.50$"}));
  // Page widths are in points: 384 dots at 203 dots per inch are 384 × 72 / 203 = 136.2. The run
  // below leaves out --mm and gets the 80 mm page, where 576 dots make 204.3.
  EXPECT_NEAR(pdfPageSizes(out.bytes).at(0).width(), 136.2, 0.5);

  QTemporaryDir folder;
  const QString path = folder.filePath("receipt.pdf");
  const PosctlRun toFile = runPosctl({"pdf-receipt", fixture("receipt_bill.json"), "-o", path});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
  // With -o the PDF goes to the file alone; standard output has to stay empty.
  EXPECT_TRUE(toFile.bytes.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_NEAR(pdfPageSizes(file.readAll()).at(0).width(), 204.3, 0.5);
}

// Names in Devanagari and Tamil print with faces that have their letters.
TEST(PosctlPdf, HindiAndTamilNamesPrintWithTheirOwnFonts) {
  const PosctlRun out = runPosctl({"pdf-receipt", fixture("receipt_bill_indic.json")});
  ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
  const QStringList fonts = pdfFontNames(out.bytes);
  // Matched with contains because a PDF may put a subset tag before an embedded font's name. The
  // hyphen in NotoSans-Regular keeps NotoSansDevanagari-Regular from passing for it.
  for (const char* face : {"NotoSansDevanagari", "NotoSansTamil", "NotoSans-Regular", "NotoSans-Bold"}) {
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [&](const QString& font) { return font.contains(face); }))
        << face << " not among " << fonts.join(' ').toStdString();
  }
  EXPECT_TRUE(linesInOrder(pdfLines(out.bytes), {"^Name: सुनीता$", "^TOTAL: ₹210.00$"}));
}

TEST(PosctlPdf, KitchenTicketAndInvoiceOfTheBill) {
  const PosctlRun kot = runPosctl({"pdf-kot", fixture("receipt_bill.json")});
  ASSERT_EQ(kot.exitCode, 0) << kot.err.toStdString();
  EXPECT_TRUE(linesInOrder(pdfLines(kot.bytes), {"^KITCHEN ORDER$", "^Anna's Kitchen$", "^05/03/2025 09:07 AM$",
                                               "^Bill #: 42$", "^Table: T4$", "^Type: Dine-in$", "^By: Ravi$",
                                               "^Masala Dosa 2$", "^Filter Coffee 1$"}));
  const PosctlRun a4 = runPosctl({"a4", fixture("receipt_bill.json")});
  ASSERT_EQ(a4.exitCode, 0) << a4.err.toStdString();
  // The row total includes tax: 2 × 80.00 = 160.00, plus 5% is 168.00. With the coffee's 31.50
  // that makes the 199.50 of the last line.
  EXPECT_TRUE(linesInOrder(pdfLines(a4.bytes), {"^Anna's Kitchen$", "^Bill #42 2025-03-05 09:07:00$",
                                              "^Masala Dosa 2.0 ₹80.00 ₹168.00$", "^TOTAL: ₹199.50$"}));
}

TEST(PosctlPdf, LabelsSheetAndTheEanWarning) {
  const PosctlRun sheet = runPosctl({"labels", fixture("label_items.json"), "--sheet", "--size", "large"});
  ASSERT_EQ(sheet.exitCode, 0) << sheet.err.toStdString();
  EXPECT_EQ(pdfPageSizes(sheet.bytes).size(), 1u);
  EXPECT_EQ(pdfText(sheet.bytes).count("₹80.00"), 2);

  const PosctlRun ean = runPosctl({"labels", fixture("label_items.json"), "--sheet", "--type", "ean13"});
  // One unfit code refuses the whole sheet: exit code 2 and no partial PDF.
  EXPECT_EQ(ean.exitCode, 2);
  EXPECT_TRUE(ean.bytes.isEmpty());
  EXPECT_TRUE(ean.err.contains("Item code \"12345\" is not 12 or 13 digits")) << ean.err.toStdString();
}

// What strict mode sends is the roll PDF as the PDF plugin rasterises it, in bands, with the feed and the cut.
TEST(PosctlPdf, EscposStrictPrintsTheRollPdfAsThePrinterGetsIt) {
  // Supplies the messenger that pdfToEscPosImage needs below, so it has to outlive both rounds of
  // the loop.
  RunningEngine engine;
  for (const char* mm : {"58", "80"}) {
    const PosctlRun strict = runPosctl({"escpos", fixture("receipt_bill.json"), "--strict", "--mm", mm});
    ASSERT_EQ(strict.exitCode, 0) << strict.err.toStdString();
    const PosctlRun pdf = runPosctl({"pdf-receipt", fixture("receipt_bill.json"), "--mm", mm});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    const int dots = QByteArray(mm) == "58" ? 384 : 576;
    const EscPosReading printed = readEscPos(strict.bytes);
    const QByteArray ofPdf = runTaskToCompletion(pdfToEscPosImage(engine.messenger(), pdf.bytes, dots));
    // The pictures are compared by their ink, as one stacked image each; an empty string means no
    // difference. The tail after them is compared byte for byte.
    EXPECT_EQ(inkDifference(printed.stackedImages(), readEscPos(ofPdf).stackedImages()), "") << mm;
    EXPECT_EQ(strict.bytes.right(9), ofPdf.right(9)) << "the same feed and cut";
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    EXPECT_TRUE(printed.lines.empty());
    EXPECT_EQ(printed.linesFedBeforeCut, 5);
    for (const QImage& band : printed.images) EXPECT_LE(band.height(), 512);
  }
}

TEST(PosctlPdf, LabelsRawIsWhatTheThermalPrinterGets) {
  const PosctlRun raw = runPosctl({"labels", fixture("label_items.json"), "--raw", "--size", "small"});
  // The fixture holds two items; --raw, like the single label, takes one.
  EXPECT_EQ(raw.exitCode, 2);
  QTemporaryDir folder;
  const QString one = folder.filePath("one.json");
  QFile file(one);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"items": [{"name": "Masala Dosa", "code": "8901234567897", "price": 80, "count": 2}]})");
  // Closed before posctl runs, so that the buffered text is on disk when the other side reads it.
  file.close();
  for (const char* type : {"code128", "qr"}) {
    const PosctlRun label = runPosctl({"labels", one, "--raw", "--type", type, "--size", "small"});
    ASSERT_EQ(label.exitCode, 0) << label.err.toStdString();
    const EscPosReading printed = readEscPos(label.bytes);
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    ASSERT_EQ(printed.images.size(), 2u) << "a picture per copy";
    for (const QImage& copy : printed.images) {
      EXPECT_EQ(copy.width(), 384);
      // Comparing with a one-element list also proves that each copy carries a single symbol, not
      // just that the code can be found.
      EXPECT_EQ(decodeSymbols(copy), std::vector<std::string>{"8901234567897"}) << type;
    }
  }
}

TEST(PosctlPdf, RefusesWhatItCannotDo) {
  // Each entry breaks a different rule, such as a paper width, a symbol type or a missing file
  // name. All must end with exit code 2 and some explanation.
  for (const QStringList& arguments :
       {QStringList{"pdf-receipt", fixture("receipt_bill.json"), "--mm", "70"},
        QStringList{"labels", fixture("label_items.json")},  // three items without --sheet
        QStringList{"labels", fixture("label_items.json"), "--sheet", "--type", "datamatrix"},
        QStringList{"a4", fixture("label_items.json")}, QStringList{"pdf-kot"}}) {
    const PosctlRun run = runPosctl(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace morvado::testing
