// Labels that scan: every symbol type at every label size, as the thermal
// printer gets it from printLabels (its 203 dpi dots), decodes back to the
// item's code with ZXing; so does every sticker of the A4 sheet at 300 dpi. A
// symbol that cannot be drawn readable on its label is refused, not printed.
#include "hardware/counter_fixture.h"
#include "printing/escpos_reader.h"
#include "printing/pdf_reading.h"

#include "features/hardware/data/label_print_service.h"

namespace morvado::testing {
namespace {

struct Symbol {
  LabelBarcodeType type;
  QString code;
  std::string decoded;
};

const std::vector<Symbol> kSymbols{
    {LabelBarcodeType::code128, QStringLiteral("8901234567897"), "8901234567897"},
    {LabelBarcodeType::ean13, QStringLiteral("890123456789"), "8901234567890"},
    {LabelBarcodeType::qrCode, QStringLiteral("8901234567897"), "8901234567897"},
};

const std::vector<LabelSize> kSizes{LabelSize::small, LabelSize::medium, LabelSize::large};

class LabelScanTest : public CounterPrintingTest {};

TEST_F(LabelScanTest, EverySymbolAtEverySizeScansFromTheBytesThePrinterGets) {
  connectUsb();
  for (const Symbol& symbol : kSymbols) {
    for (const LabelSize size : kSizes) {
      SCOPED_TRACE(labelSizeSpec(size).label.toStdString() + " " + symbol.decoded);
      queues->sent.clear();
      ASSERT_TRUE(runTaskToCompletion(LabelPrintService::printLabels(
          *container, symbol.type, QStringLiteral("₹"), symbol.code, QStringLiteral("Masala Dosa"), size,
          container->read(printerServiceProvider), 80, container->read(printerStatusProvider), 2)));
      ASSERT_EQ(queues->sent.size(), 1u) << "two copies go as one job";
      const EscPosReading printed = readEscPos(queues->sent.front().second);
      EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
      EXPECT_TRUE(printed.cut);
      // A label is far shorter than a band: one image per copy.
      ASSERT_EQ(printed.images.size(), 2u);
      for (const QImage& copy : printed.images) {
        EXPECT_EQ(copy.width(), LabelPrintService::labelRasterWidth(size));
        EXPECT_EQ(decodeSymbols(copy), std::vector<std::string>{symbol.decoded});
      }
    }
  }
}

TEST_F(LabelScanTest, EveryStickerOfTheSheetScansAt300Dpi) {
  for (const Symbol& symbol : kSymbols) {
    for (const LabelSize size : kSizes) {
      SCOPED_TRACE(labelSizeSpec(size).label.toStdString() + " " + symbol.decoded);
      LabelSheetEntry entry{.count = 3};
      entry.item.name = QStringLiteral("Masala Dosa");
      entry.item.price = 80;
      entry.item.code = symbol.code;
      const QByteArray pdf = runTaskToCompletion(
          LabelPrintService::generateA4StickerSheet(symbol.type, QStringLiteral("₹"), {entry}, size));
      const QImage page = pdfPageImages(pdf, 300).at(0);
      // Stickers stand left to right from the 10 mm margin, each of the label's size.
      const LabelSizeSpec& spec = labelSizeSpec(size);
      const double dotsPerMm = 300 / 25.4;
      for (int sticker = 0; sticker < 3; ++sticker) {
        const int perRow = int((210 - 20) / spec.widthMm);
        const QRect box(int((10 + (sticker % perRow) * spec.widthMm) * dotsPerMm),
                        int((10 + (sticker / perRow) * spec.heightMm) * dotsPerMm), int(spec.widthMm * dotsPerMm),
                        int(spec.heightMm * dotsPerMm));
        EXPECT_EQ(decodeSymbols(page.copy(box)), std::vector<std::string>{symbol.decoded}) << "sticker " << sticker;
      }
    }
  }
}

TEST_F(LabelScanTest, ASymbolTooBigForItsLabelIsRefusedWithTheReason) {
  connectUsb();
  const QString longCode = QStringLiteral("ITEM-2026-0042-XL");
  try {
    runTaskToCompletion(LabelPrintService::printLabels(*container, LabelBarcodeType::code128, QStringLiteral("₹"),
                                                       longCode, QStringLiteral("Rice"), LabelSize::small,
                                                       container->read(printerServiceProvider), 80,
                                                       container->read(printerStatusProvider), 1));
    FAIL() << "an unreadable barcode was printed";
  } catch (const LabelCodeError& error) {
    EXPECT_NE(std::string(error.what()).find("does not fit a Small (50x25mm) label"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(queues->sent.empty());
  // The same code fits a large label's width, or a QR code on the small one.
  for (const auto& [type, size] : {std::pair{LabelBarcodeType::code128, LabelSize::large},
                                   std::pair{LabelBarcodeType::qrCode, LabelSize::small}}) {
    const QByteArray bytes = LabelPrintService::thermalLabelBytes(type, QStringLiteral("₹"), longCode,
                                                                  QStringLiteral("Rice"), size, 1, 80);
    const EscPosReading printed = readEscPos(bytes);
    ASSERT_EQ(printed.images.size(), 1u);
    EXPECT_EQ(decodeSymbols(printed.images.front()), std::vector<std::string>{longCode.toStdString()});
  }
}

}  // namespace
}  // namespace morvado::testing
