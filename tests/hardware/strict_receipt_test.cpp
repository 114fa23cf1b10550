/*
 * Checks the receipt path that is taken when no print mode is set: the bill's roll PDF is drawn by
 * the engine's plugin and sent as GS v 0 images. Fake queues and a fake Bluetooth transport record
 * the bytes, which are read back into pictures and compared by their ink with a fresh drawing of
 * the same PDF. The band sizes and the closing commands are checked on the bytes themselves. The
 * last test reads the title of the demo receipt by text recognition.
 */
#include "core/providers/provider_container.h"
#include "core/services/platform_messenger.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/raster_text_receipt.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/data/strict_receipt_bytes.h"
#include "hardware/fake_ble_transport.h"
#include "hardware/fake_printer_queues.h"
#include "printing/escpos_reader.h"
#include "printing/ink_likeness.h"
#include "printing/text_recognition.h"
#include "running_engine.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;


// The size from an image's header; the width counts bytes of eight dots each.
struct RasterImage {
  int bytesPerRow = 0;
  int rows = 0;
};

// The GS v 0 images of a raster job, read back from its bytes; fails on anything else between them.
std::vector<RasterImage> rasterImages(const QByteArray& bytes, qsizetype& end) {
  std::vector<RasterImage> images;
  qsizetype at = 2;  // after ESC @
  // The cast through unsigned char matters: where char is signed, a byte from 0x80 up would turn
  // negative and spoil the sizes put together below.
  const auto byteAt = [&bytes](qsizetype i) { return int(static_cast<unsigned char>(bytes[i])); };
  // Stops at the first bytes that are not a full image header and hands that position back in
  // `end`, so callers can check what follows the images. If the last image were cut short, `end`
  // would lie past the data and the callers' comparison of the tail would fail.
  while (at + 8 <= bytes.size() && bytes.mid(at, 4) == QByteArray("\x1d\x76\x30\x00", 4)) {
    // Both sizes come low byte first: 0x48 0x00 is 72 bytes, or 576 dots, and 0x00 0x02 is 512
    // rows.
    const RasterImage image{byteAt(at + 4) | (byteAt(at + 5) << 8), byteAt(at + 6) | (byteAt(at + 7) << 8)};
    images.push_back(image);
    // Skips the 8 header bytes and the dots; for 72 bytes by 512 rows that is 8 + 36864 = 36872.
    at += 8 + qsizetype(image.bytesPerRow) * image.rows;
  }
  end = at;
  return images;
}

class StrictReceiptTest : public ::testing::Test {
 protected:
  // Sets no print mode, so the service follows its default path.
  StrictReceiptTest() {
    auto overrides = folder.overrides();
    overrides.push_back(platformMessengerProvider.overrideWithValue(engine.messenger()));
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(bleTransportProvider.overrideWithValue(std::static_pointer_cast<BleTransport>(ble)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    ble->services = {{"18f0", {{"2af1", true, true}}}};
  }

  // Thirty lines at 5 make the total of 150, and they make the page long enough to need more than
  // one band.
  RawReceiptJob job(int paperWidthMm) const {
    ShopProfile profile;
    profile.shopName = QStringLiteral("Chai Point");
    RawReceiptJob receipt{.bill = Bill{.id = 12, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)),
                                       .totalAmount = 150, .paymentMode = "Cash", .billNumber = 12},
                          .profile = profile,
                          .currencySymbol = "$",
                          .format = ReceiptFormatSettings::fromProfile(profile),
                          .paperWidthMm = paperWidthMm,
                          .footerLines = resolveReceiptFooterLines(profile)};
    for (int line = 1; line <= 30; ++line) {
      receipt.items.push_back(BillItem{.itemName = QStringLiteral("Masala Chai %1").arg(line), .itemPrice = 5,
                                       .quantity = 1, .total = 5});
    }
    return receipt;
  }

  // What the PDF plugin makes of the bill's roll PDF: the page the printer is to print.
  QByteArray rasterOfRollPdf(const RawReceiptJob& receipt, RasterOptions options) const {
    // Drawn at the width in dots of the job's own paper. The options must be those of the path
    // under test, or the two pictures differ by more than the comparison allows.
    return runTaskToCompletion(pdfToEscPosImage(engine.messenger(), PdfReceiptGenerator::receiptPdf(pdfReceiptJobOf(receipt)),
                                                paperMmToPixels(receipt.paperWidthMm), options));
  }

  RunningEngine engine;
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter"});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(StrictReceiptTest, AUsbReceiptPrintsTheRollPdfAtThePapersDots) {
  auto service = container->read(printerServiceProvider);
  ASSERT_TRUE(runTaskToCompletion(service->connectUsbPrinter("Counter")));
  for (const int paperWidthMm : {58, 80, 104}) {
    SCOPED_TRACE(paperWidthMm);
    // The print call takes no paper width, so the service has to get it from the preferences; the
    // width is therefore set before each print.
    ASSERT_TRUE(runTaskToCompletion(container->read(preferencesProvider)->setInt("paper_width_mm", paperWidthMm)));
    const RawReceiptJob receipt = job(paperWidthMm);
    // The same fake serves the three widths, so the job of the previous round must go before the
    // new one is counted.
    queues->sent.clear();
    runTaskToCompletion(
        service->printReceipt(receipt.bill, {}, receipt.format, receipt.items, receipt.footerLines, receipt.profile));
    ASSERT_EQ(queues->sent.size(), 1u);
    const QByteArray& sent = queues->sent.front().second;

    const EscPosReading printed = readEscPos(sent);
    EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
    // Joins the bands to one picture on both sides, so the way the page is divided does not matter
    // here. An empty result means no difference worth reporting.
    EXPECT_EQ(inkDifference(printed.stackedImages(), readEscPos(rasterOfRollPdf(receipt, {})).stackedImages()), "");
    EXPECT_NE(sent, formatRasterBill(receipt, std::nullopt)) << "not the text receipt drawn as a picture";
    qsizetype end = 0;
    const std::vector<RasterImage> images = rasterImages(sent, end);
    ASSERT_GE(images.size(), 2u) << "a long page goes in bands a small printer buffer takes";
    int rows = 0;
    for (const RasterImage& image : images) {
      // Eight dots to a byte, so every band spans the full width of the paper.
      EXPECT_EQ(image.bytesPerRow, paperMmToPixels(paperWidthMm) / 8);
      EXPECT_LE(image.rows, 512);
      rows += image.rows;
    }
    // Together with the limit of 512 rows a band, more than 600 rows cannot fit in a single one.
    EXPECT_GT(rows, 600) << "thirty lines and the totals";
    EXPECT_EQ(sent.mid(end), QByteArray("\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 9))
        << "ESC 2, then feed 5 lines and cut";
  }
}

TEST_F(StrictReceiptTest, ABluetoothReceiptPrintsTheSafeRasterOfTheRollPdfInBands) {
  ble->connected.push_back(kPrinter);
  auto printer = container->read(bluetoothPrinterProvider);
  const RawReceiptJob receipt = job(80);
  bool done = false;
  std::string failure;
  // Nobody awaits a spawned task, so the wrapper stores the error text itself. It sets the flag on
  // success and on failure alike; otherwise a failed print would keep the loop below running to
  // its limit.
  spawn([](Task<void> work, bool* finished, std::string* error) -> Task<void> {
    try {
      co_await std::move(work);
    } catch (const std::exception& caught) {
      *error = caught.what();
    }
    *finished = true;
  }(printer->printBill(kPrinter, receipt.bill, receipt.items, receipt.profile, {}, "$", receipt.format,
                       receipt.footerLines),
    &done, &failure));
  // The plugin rasterises in real time; the transfer's pauses pass on the fake clock.
  QElapsedTimer waited;
  waited.start();
  // The limit is in real time, because the fake clock moves on with each round and says nothing
  // about how long the drawing takes.
  while (!done && waited.elapsed() < 120000) {
    // Small steps let the pauses of the transfer end one after another, while processEvents brings
    // in the plugin's answers.
    clock->advance(1ms);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(done);
  ASSERT_EQ(failure, "");

  QByteArray sent;
  // The transfer splits the job into many writes that need not end where a command ends, so they
  // are joined in order before being read.
  for (const RecordedWrite& write : ble->writes) sent += write.bytes;
  const EscPosReading printed = readEscPos(sent);
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  // Drawn at 120 dpi and scaled up: a dot there is nearly two on the paper.
  EXPECT_EQ(inkDifference(printed.stackedImages(),
                          readEscPos(rasterOfRollPdf(receipt, {.bleSafeRaster = true, .windowsBands = true})).stackedImages(),
                          2),
            "");
  qsizetype end = 0;
  const std::vector<RasterImage> images = rasterImages(sent, end);
  ASSERT_GE(images.size(), 2u) << "a receipt this long goes in several bands";
  int rows = 0;
  for (const RasterImage& image : images) {
    // 80 mm paper has 576 dots, and 576 / 8 = 72.
    EXPECT_EQ(image.bytesPerRow, 72);
    EXPECT_LE(image.rows, 512);
    rows += image.rows;
  }
  // Rounds up: 1100 rows would give 1611 / 512 = 3 bands, of 512, 512 and 76 rows. More bands than
  // that would mean that one before the last was not full.
  EXPECT_EQ(int(images.size()), (rows + 511) / 512) << "every band but the last is full";
  // The USB ending of nine bytes with ESC d 4, a feed of four lines, in front of it: 3 + 9 = 12.
  EXPECT_EQ(sent.mid(end), QByteArray("\x1b\x64\x04\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 12));
}

// Strict mode's test print tries strict mode's own path: the demo receipt's
// page with the rupee sign and letters outside Latin, drawn at the paper's
// dots, not the raw test page drawn as a picture.
TEST_F(StrictReceiptTest, TheStrictTestPrintIsTheDemoReceiptOfTheStrictPath) {
  if (!textRecognitionAvailable("eng")) GTEST_SKIP() << textRecognitionMissing("eng").toStdString();
  // Only builds the bytes, so no printer has to be connected.
  const QByteArray bytes = runTaskToCompletion(container->read(printerServiceProvider)->getDemoReceiptBytes());
  const EscPosReading printed = readEscPos(bytes);
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  // Images alone are not enough: a line sent as text would be printed in the printer's own font.
  EXPECT_TRUE(printed.lines.empty()) << "nothing printed as text";
  ASSERT_FALSE(printed.images.empty());
  EXPECT_EQ(printed.linesFedBeforeCut, 5);
  const QImage page = printed.stackedImages();
  EXPECT_EQ(page.width(), 576);
  // The title as it stands on the paper, white above it: a print starts at its first inked row.
  QImage top(page.width(), 56, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the margin has to be painted white.
  top.fill(Qt::white);
  QPainter painter(&top);
  // Puts the first 48 rows of the page at row 8, which leaves rows 0 to 7 as the white margin.
  painter.drawImage(0, 8, page.copy(0, 0, page.width(), 48));
  // Finished before the image is read, since the painter is still active on it until then.
  painter.end();
  const QString title = recognizeTextLine(top, "eng");
  // Looks for single words and not the whole title, so a misread character elsewhere in the line
  // does no harm.
  EXPECT_TRUE(title.contains("STRICT") && title.contains("80mm")) << title.toStdString();
  EXPECT_FALSE(title.contains("RAW")) << title.toStdString();
}

}  // namespace
}  // namespace morvado::testing
