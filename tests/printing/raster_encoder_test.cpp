/*
 * Turns drawn pages into raster print bytes, takes those bytes apart again and checks row widths,
 * bit order, trimming, band heights, thresholds and closing commands. whitePage and pageWithInk
 * draw the input, encode hands it to processPages, and parse splits the result into its images and
 * the bytes behind them. parse expects ESC @ in front, so the output of encodeImageGsV0Mono, which
 * comes without it, gets those two bytes added first.
 */
#include "features/hardware/data/raster_encoder.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace morvado {
namespace {

struct RasterImage {
  // Width in bytes, eight dots to a byte, so data holds rowBytes * rows bytes when the job is
  // complete.
  int rowBytes;
  int rows;
  QByteArray data;
};

// The GS v 0 images of a job and what follows the last one.
struct ParsedJob {
  std::vector<RasterImage> images;
  QByteArray tail;
};

// Takes images for as long as the next four bytes are a GS v 0 header with mode 0. From the first
// other byte on everything goes into the tail, so an image behind some other command would end up
// there and not in images.
ParsedJob parse(const QByteArray& bytes) {
  ParsedJob parsed;
  EXPECT_TRUE(bytes.startsWith("\x1b\x40"));
  qsizetype at = 2;
  // The length 4 keeps the closing zero byte, at which a plain literal would end. At the end of
  // the data mid returns fewer bytes, so the comparison fails and the loop stops.
  while (bytes.mid(at, 4) == QByteArray("\x1d\x76\x30\x00", 4)) {
    // char may be signed; without the cast a byte from 0x80 up would turn negative and spoil the
    // sums below.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    // Both sizes are sent low byte first: 348 rows arrive as 5C 01, which is 92 + (1 << 8).
    RasterImage image{byte(4) | (byte(5) << 8), byte(6) | (byte(7) << 8), {}};
    image.data = bytes.mid(at + 8, qsizetype(image.rowBytes) * image.rows);
    at += 8 + image.data.size();
    parsed.images.push_back(image);
  }
  parsed.tail = bytes.mid(at);
  return parsed;
}

QImage whitePage(int width, int height) {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  return page;
}

// Black rows from `first` to `last`, full width.
QImage pageWithInk(int width, int height, int first, int last) {
  QImage page = whitePage(width, height);
  QPainter painter(&page);
  // Both ends count: rows 100 to 399 are 399 - 100 + 1 = 300.
  painter.fillRect(0, first, width, last - first + 1, Qt::black);
  return page;
}

QByteArray encode(std::vector<QImage> pages, int paperWidthPx, RasterOptions options = {}) {
  return processPages({.pages = std::move(pages), .paperWidthPx = paperWidthPx, .options = options});
}

TEST(RasterEncoder, RowsTakeOneBitPerDotLeftmostFirst) {
  struct Case {
    int width;
    int rowBytes;
  };
  // A row is rounded up to whole bytes: 500 / 8 = 62.5, so 63.
  for (const Case& test : {Case{384, 48}, Case{576, 72}, Case{832, 104}, Case{500, 63}}) {
    QImage page = pageWithInk(test.width, 2, 0, 1);
    const ParsedJob job = parse(encode({page}, test.width));
    ASSERT_EQ(job.images.size(), 1U) << test.width;
    EXPECT_EQ(job.images.front().rowBytes, test.rowBytes) << test.width;
    // Bits past the width are white: 500 dots leave the last 4 bits of a row 0.
    const char last = job.images.front().data[test.rowBytes - 1];
    EXPECT_EQ(static_cast<unsigned char>(last), test.width % 8 == 0 ? 0xFF : 0xF0) << test.width;
  }
  QImage dots = whitePage(16, 1);
  dots.setPixel(0, 0, qRgb(0, 0, 0));
  dots.setPixel(9, 0, qRgb(0, 0, 0));
  dots.setPixel(15, 0, qRgb(0, 0, 0));
  // Dot 0 is the top bit of the first byte, 0x80. Dots 9 and 15 are 0x40 and 0x01 of the second,
  // together 0x41.
  EXPECT_EQ(parse(encode({dots}, 16)).images.front().data.left(2), QByteArray("\x80\x41", 2));
}

TEST(RasterEncoder, BlankRowsAreTrimmedAndTheCutGetsPadding) {
  const QImage page = pageWithInk(576, 1000, 100, 399);
  const ParsedJob full = parse(encode({page}, 576));
  ASSERT_EQ(full.images.size(), 1U);
  EXPECT_EQ(full.images.front().rows, 348);  // 300 inked + 48 white
  EXPECT_EQ(full.images.front().data.left(72), QByteArray(72, char(0xFF)));
  EXPECT_EQ(full.images.front().data.right(48 * 72), QByteArray(48 * 72, char(0)));

  // With both options on only the 100 white rows above the ink go, and no padding is added: 1000 -
  // 100 = 900.
  const ParsedJob topOnly = parse(encode({page}, 576, {.bleSafeRaster = true, .windowsBands = true}));
  ASSERT_EQ(topOnly.images.size(), 2U);
  EXPECT_EQ(topOnly.images[0].rows + topOnly.images[1].rows, 900);  // the bottom white rows stay
  EXPECT_EQ(topOnly.images[0].data.left(72), QByteArray(72, char(0xFF)));

  // A blank page still prints one row and the 48 padding rows, while a page one row high comes out
  // as that row alone.
  const ParsedJob blank = parse(encode({whitePage(576, 300)}, 576));
  ASSERT_EQ(blank.images.size(), 1U);
  EXPECT_EQ(blank.images.front().rows, 1 + 48);
  const ParsedJob oneRow = parse(encode({whitePage(576, 1)}, 576));
  EXPECT_EQ(oneRow.images.front().rows, 1);
}

// Printers with small buffers take no image taller than a band, however the job is sent.
TEST(RasterEncoder, TallPagesAlwaysGoAsBandsOfAtMost512Rows) {
  const QImage page = pageWithInk(576, 1300, 0, 1299);
  for (const RasterOptions options : {RasterOptions{}, RasterOptions{.windowsBands = true}}) {
    std::vector<int> bands;
    for (const RasterImage& image : parse(encode({page}, 576, options)).images) bands.push_back(image.rows);
    EXPECT_EQ(bands, (std::vector<int>{512, 512, 324}));  // 1300 + 48 padding rows
  }

  // 70000 rows do not fit the header's two-byte row count, which ends at 65535, so this height can
  // only be sent in several images.
  const QImage tall = pageWithInk(8, 70000, 0, 69999);
  int rows = 0;
  for (const RasterImage& image : parse(encode({tall}, 8)).images) {
    EXPECT_LE(image.rows, 512);
    rows += image.rows;
  }
  EXPECT_EQ(rows, 70048);

  std::vector<int> exact;
  // Called directly, the encoder adds no padding: 512 + 512 + 276 = 1300.
  const QByteArray encoded = encodeImageGsV0Mono(pageWithInk(8, 1300, 0, 1299), 200);
  for (const RasterImage& image : parse("\x1b\x40" + encoded).images) {
    exact.push_back(image.rows);
  }
  EXPECT_EQ(exact, (std::vector<int>{512, 512, 276}));
}

TEST(RasterEncoder, EachOptionSetHasItsThresholdAndEnding) {
  QImage grey = whitePage(576, 10);
  grey.fill(qRgb(190, 190, 190));  // luma 190: black below 200, white below 185 only
  struct Case {
    RasterOptions options;
    bool black;
    QByteArray tail;
  };
  // The ending is ESC 2, the feed ESC d n and the cut GS V 66 0. bleSafeRaster puts ESC d 4 in
  // front, feedLines replaces the 5, and without autoCut both feed and cut are left out. The
  // lengths are spelled out because the cut ends in a zero byte.
  const Case cases[] = {
      {{}, true, QByteArray("\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 9)},
      {{.windowsBands = true}, true, QByteArray("\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 9)},
      {{.bleSafeRaster = true}, false, QByteArray("\x1b\x64\x04\x1b\x32\x1b\x64\x05\x1d\x56\x42\x00", 12)},
      {{.bleSafeRaster = true, .feedLines = 2, .windowsBands = true}, false,
       QByteArray("\x1b\x64\x04\x1b\x32\x1b\x64\x02\x1d\x56\x42\x00", 12)},
      {{.autoCut = false}, true, QByteArray("\x1b\x32", 2)},
  };
  for (const Case& test : cases) {
    const ParsedJob job = parse(encode({grey}, 576, test.options));
    ASSERT_FALSE(job.images.empty());
    EXPECT_EQ(static_cast<unsigned char>(job.images.front().data[0]), test.black ? 0xFF : 0x00);
    EXPECT_EQ(job.tail.toHex(), test.tail.toHex());
  }
  // No pages, or only a null image, leave the bare ESC @: nothing is fed or cut.
  EXPECT_EQ(encode({}, 576), QByteArray("\x1b\x40"));
  EXPECT_EQ(encode({QImage()}, 576), QByteArray("\x1b\x40"));
}

// Clear pixels must count as white; taken as black they would not be trimmed. The bar of 20 rows
// scales by 576 / 640 = 0.9 to 18.
TEST(RasterEncoder, PagesAreFlattenedOnWhiteAndScaledToThePaper) {
  QImage transparent(640, 100, QImage::Format_ARGB32);
  transparent.fill(Qt::transparent);
  QPainter painter(&transparent);
  painter.fillRect(0, 40, 640, 20, Qt::black);
  // The painter lives on in this scope, so it has to end before the image is copied into the page
  // list.
  painter.end();
  const ParsedJob job = parse(encode({transparent}, 576));
  ASSERT_EQ(job.images.size(), 1U);
  EXPECT_EQ(job.images.front().rowBytes, 72);
  // 100 rows at 640 dots become 90 at 576; the clear rows around the bar are white and trimmed.
  EXPECT_NEAR(job.images.front().rows, 18 + 48, 2);
  EXPECT_EQ(job.images.front().data.right(72), QByteArray(72, char(0)));
  EXPECT_EQ(pixelLuma(qRgb(255, 255, 255)), 255);
  EXPECT_EQ(pixelLuma(qRgb(10, 200, 30)), 124);  // 2.99 + 117.4 + 3.42 = 123.81
}

}  // namespace
}  // namespace morvado
