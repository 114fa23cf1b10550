#include "printing/pdf_reading.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/label_print_service.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// What the label dialogs send for an item: the copies as pages, the code (or,
// without one, the name) in the symbol, and an EAN-13 only of a sound code.
TEST(ItemLabelPdf, TheSymbolScansBackToWhatFindsTheItem) {
  const struct {
    LabelBarcodeType type;
    std::optional<QString> code;
    std::string scanned;
  } cases[] = {
      {LabelBarcodeType::code128, QStringLiteral("CHAI-250"), "CHAI-250"},
      {LabelBarcodeType::code128, QString(), "Masala Chai"},
      {LabelBarcodeType::qrCode, std::nullopt, "Masala Chai"},
      {LabelBarcodeType::ean13, QStringLiteral("890123456789"), "8901234567890"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.scanned);
    const QByteArray pdf = runTaskToCompletion(LabelPrintService::generateLabel(
        test.type, QStringLiteral("₹"), test.code, QStringLiteral("Masala Chai"), LabelSize::medium, 3, 145));
    EXPECT_EQ(pdfPageSizes(pdf).size(), 3u);
    const std::vector<QImage> pages = pdfPageImages(pdf, 600);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(decodeSymbols(pages[0]), std::vector<std::string>{test.scanned});
  }
  EXPECT_THROW(
      runTaskToCompletion(LabelPrintService::generateLabel(LabelBarcodeType::ean13, QString(), QStringLiteral("TEA-1"),
                                                           QStringLiteral("Tea"), LabelSize::medium, 1, 0)),
      LabelCodeError);
}

}  // namespace
}  // namespace morvado::testing
