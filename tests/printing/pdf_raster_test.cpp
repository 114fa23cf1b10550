/*
 * Runs pdfToEscPosImage against a running engine and checks the printer bytes: the start, the
 * image headers, the heights and the closing commands. rollPagePdf draws the input, and
 * rowsOfImageAt reads a height from an image's header, which also tells where the next image
 * begins.
 */
#include "features/hardware/data/pdf_raster.h"

#include "core/services/platform_exception.h"
#include "core/utils/run_task.h"
#include "running_engine.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace morvado {
namespace {

// An 80 mm page with a black bar 10 mm high, 20 mm from its top.
QByteArray rollPagePdf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QSizeF(80, 60), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(720);
  QPainter painter(&writer);
  for (int page = 0; page < pages; ++page) {
    // The writer opens with its first page in place, so only later pages need newPage.
    if (page > 0) writer.newPage();
    const double dotsPerMm = 720 / 25.4;
    painter.fillRect(QRectF(0, 20 * dotsPerMm, 80 * dotsPerMm, 10 * dotsPerMm), Qt::black);
  }
  // Ending the painter completes the PDF, so the bytes must not be read before it.
  painter.end();
  return bytes;
}

int rowsOfImageAt(const QByteArray& bytes, qsizetype at) {
  // Expects `at` to be the first byte of a GS v 0 command. The height follows the four command
  // bytes and the two width bytes, low byte first.
  return static_cast<unsigned char>(bytes[at + 6]) | (static_cast<unsigned char>(bytes[at + 7]) << 8);
}

TEST(PdfRaster, PagesAreRasterisedScaledToThePaperAndEncoded) {
  testing::RunningEngine engine;
  const QByteArray bytes = runTaskToCompletion(pdfToEscPosImage(engine.messenger(), rollPagePdf(2), 576));
  ASSERT_TRUE(bytes.startsWith(QByteArray("\x1b\x40\x1d\x76\x30\x00\x48\x00", 8)));  // 72 bytes a row
  // The 2 skips ESC @. The 20 mm of white above the bar would be 144 rows, so the height expected
  // below also shows that blank rows at the top are left out.
  const int rows = rowsOfImageAt(bytes, 2);
  // 10 mm of ink at 576 dots per 80 mm is 72 rows, then 48 white rows.
  EXPECT_NEAR(rows, 72 + 48, 2);
  // Past ESC @, the 8 header bytes and the first image's dots, with 72 bytes for each row.
  const qsizetype second = 2 + 8 + qsizetype(rows) * 72;
  EXPECT_EQ(bytes.mid(second, 4), QByteArray("\x1d\x76\x30\x00", 4));
  EXPECT_EQ(rowsOfImageAt(bytes, second), rows);
  EXPECT_TRUE(bytes.endsWith(QByteArray("\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 9)));

  const QByteArray bleSafe = runTaskToCompletion(
      pdfToEscPosImage(engine.messenger(), rollPagePdf(1), 384, {.bleSafeRaster = true, .feedLines = 3}));
  EXPECT_TRUE(bleSafe.startsWith(QByteArray("\x1b\x40\x1d\x76\x30\x00\x30\x00", 8)));  // 48 bytes a row
  // On 384 dots the page has 4.8 dots per mm, so the 10 mm bar takes 48 rows, followed by 48 white
  // ones.
  EXPECT_NEAR(rowsOfImageAt(bleSafe, 2), 48 + 48, 2);
  EXPECT_TRUE(bleSafe.endsWith(QByteArray("\x1b\x64\x04\x1b\x32\x1b\x64\x03\x1d\x56\x42\x00", 12)));
}

TEST(PdfRaster, APdfThePluginCannotReadFailsTheJob) {
  testing::RunningEngine engine;
  try {
    runTaskToCompletion(pdfToEscPosImage(engine.messenger(), QByteArray("not a pdf"), 576));
    FAIL() << "no error";
  } catch (const PlatformException& error) {
    EXPECT_STREQ(error.what(), "The PDF cannot be read.");
  }
}

}  // namespace
}  // namespace morvado
