/*
 * Exercises the raw printer queue channel with no printing system to reach, and the PDF channel
 * with documents drawn in memory. Failures are flattened by errorOf into one string so that code
 * and message are compared together. Successful rasters are judged by page number, dimensions and
 * buffer size, not by their pixels.
 */
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "running_engine.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using vitrail::EncodableBytes;
using vitrail::EncodableList;
using vitrail::EncodableMap;
using vitrail::EncodableValue;

// Returns the code and message joined by a colon, or "no error" when the call succeeds, so an
// unexpected success shows up as a readable mismatch.
std::string errorOf(const PlatformChannel& channel, const char* method, EncodableValue arguments) {
  try {
    runTaskToCompletion(channel.invokeMethod(method, std::move(arguments)));
  } catch (const PlatformException& error) {
    return error.code() + ": " + error.what();
  }
  return "no error";
}

TEST(PrinterQueues, SaysClearlyWhenThePrintingSystemCannotBeReached) {
  // Set before the engine is built, so that whatever starts with it already sees the unreachable
  // address.
  qputenv("CUPS_SERVER", "127.0.0.1:1");
  testing::RunningEngine engine;
  PlatformChannel queues(engine.messenger(), "morvado/printer_queues");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // and leaves the rest of the message free. The call after the stream operator runs only if the
  // check fails.
  EXPECT_EQ(errorOf(queues, "listPrinters", {}).rfind("printer-error: The printing system cannot be reached", 0), 0u)
      << errorOf(queues, "listPrinters", {});
  EncodableMap job;
  job.emplace("printer", "Counter");
  job.emplace("bytes", EncodableBytes{0x1b, 0x40, 'h', 'i', 0x0a});
  // Even with the printing system out of reach, a raw job is refused by naming the queue it could
  // not find.
  EXPECT_EQ(errorOf(queues, "printRaw", job), "printer-error: There is no printer queue named \"Counter\".");
  qunsetenv("CUPS_SERVER");
}

QByteArray twoPagePdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter));
  QPainter painter(&writer);
  painter.drawText(100, 100, "Bill 1");
  // The page break goes through the writer while the painter stays active, so the next text lands
  // on the second page.
  writer.newPage();
  painter.drawText(100, 100, "Bill 2");
  // Ending the painter completes the PDF in the buffer before the bytes are returned, instead of
  // leaving that to destructors that run afterwards.
  painter.end();
  return bytes;
}

TEST(PdfPrinting, RasterisesTheAskedPagesAtTheAskedResolution) {
  testing::RunningEngine engine;
  PlatformChannel pdf(engine.messenger(), "morvado/pdf_printing");
  const QByteArray document = twoPagePdf();
  EncodableMap arguments;
  arguments.emplace("doc", EncodableBytes(document.begin(), document.end()));
  arguments.emplace("pages", EncodableList{1});
  arguments.emplace("dpi", 203.0);
  const EncodableValue answer = runTaskToCompletion(pdf.invokeMethod("rasterPdf", arguments));
  const auto* pages = answer.as<EncodableList>();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->size(), 1u);
  const EncodableValue& page = pages->front();
  EXPECT_EQ(vitrail::findValue(page, "page")->integer(), 1);
  const int64_t width = *vitrail::findValue(page, "width")->integer();
  const int64_t height = *vitrail::findValue(page, "height")->integer();
  // 80 mm by 120 mm at 203 dots per inch.
  EXPECT_NEAR(width, 640, 2);
  // At 25.4 mm to the inch, 80 / 25.4 * 203 is 639.4 and 120 / 25.4 * 203 is 959.1. The tolerance
  // of 2 dots leaves room for rounding of the page size.
  EXPECT_NEAR(height, 959, 2);
  // Four bytes per pixel with no padding at the ends of rows.
  EXPECT_EQ(vitrail::findValue(page, "pixels")->as<EncodableBytes>()->size(), static_cast<size_t>(width * height * 4));
}

// The three refusals have distinct messages: bytes that are no PDF, a page beyond the two that
// exist, and a call without a document.
TEST(PdfPrinting, RefusesWhatIsNotAPdfAndPagesItDoesNotHave) {
  testing::RunningEngine engine;
  PlatformChannel pdf(engine.messenger(), "morvado/pdf_printing");
  EncodableMap garbage;
  garbage.emplace("doc", EncodableBytes{'n', 'o', 'p', 'e'});
  EXPECT_EQ(errorOf(pdf, "rasterPdf", garbage), "pdf-error: The PDF cannot be read.");
  const QByteArray document = twoPagePdf();
  EncodableMap missingPage;
  missingPage.emplace("doc", EncodableBytes(document.begin(), document.end()));
  missingPage.emplace("pages", EncodableList{7});
  EXPECT_EQ(errorOf(pdf, "rasterPdf", missingPage), "pdf-error: The PDF has no such page.");
  EXPECT_EQ(errorOf(pdf, "rasterPdf", EncodableMap()), "pdf-error: No PDF was given.");
}

}  // namespace
}  // namespace morvado
