/*
 * Tests how a logo picture becomes ESC * stripes, from memory and from a file. The helpers png and
 * solid make the input, stripesOf parses the printer bytes back into columns, and inkedColumns
 * gives the span of ink that shows scale and centring. The parser checks the framing as it goes,
 * so the tests that use it also check the line spacing commands and the line feed after each
 * stripe.
 */
#include "features/hardware/data/logo_encoder.h"

#include "core/utils/run_task.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado {
namespace {

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage solid(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Up to 24 rows of the picture, stored column by column. The three bytes of a column run from top
// to bottom, the high bit of each being its uppermost dot.
struct Stripe {
  int width;
  QByteArray columns;  // 3 bytes per column
};

// The ESC * 33 stripes between ESC 3 24 and ESC 2.
std::vector<Stripe> stripesOf(const QByteArray& bytes) {
  std::vector<Stripe> stripes;
  EXPECT_TRUE(bytes.startsWith("\x1b\x33\x18"));
  EXPECT_TRUE(bytes.endsWith("\x1b\x32"));
  qsizetype at = 3;
  while (bytes.mid(at, 3) == "\x1b\x2a\x21") {
    // The width is sent low byte first: 576 arrives as 40 02, which is 64 + 2 * 256.
    const int width = static_cast<unsigned char>(bytes[at + 3]) | (static_cast<unsigned char>(bytes[at + 4]) << 8);
    stripes.push_back({width, bytes.mid(at + 5, qsizetype(width) * 3)});
    at += 5 + qsizetype(width) * 3;
    EXPECT_EQ(bytes[at], '\n');
    ++at;
  }
  // Only the two bytes of ESC 2 may be left, so a stripe with another mode or a wrong length fails
  // here.
  EXPECT_EQ(at, bytes.size() - 2);
  return stripes;
}

// Which columns of a stripe hold any black dot.
std::pair<int, int> inkedColumns(const Stripe& stripe) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < stripe.width; ++x) {
    if (stripe.columns.mid(x * 3, 3) != QByteArray(3, '\0')) {
      if (first < 0) first = x;
      last = x;
    }
  }
  // A blank stripe gives {-1, -1}. The last column is included, so the ink is last - first + 1
  // columns wide.
  return {first, last};
}

TEST(LogoEncoder, ALogoIsScaledIntoItsBoxAndCentredOnThePaper) {
  const std::vector<Stripe> square = stripesOf(encodeLogoRaster(png(solid(1000, 1000, Qt::black)), 576));
  ASSERT_EQ(square.size(), 6U);  // 127 rows: five stripes of 24 and one of 7
  for (const Stripe& stripe : square) EXPECT_EQ(stripe.width, 576);
  // The logo is 127 dots square, and (576 - 127) / 2 = 224.5 rounds to a left edge of 225.
  EXPECT_EQ(inkedColumns(square.front()), (std::pair{225, 225 + 126}));
  // Five stripes hold 120 rows, so the sixth has 7 left: the top seven bits make fe, and the 17
  // rows below them are filled with white.
  const QByteArray lastColumn = square.back().columns.mid(225 * 3, 3);
  EXPECT_EQ(lastColumn.toHex(), QByteArray("fe0000"));  // rows 120..126 of the logo

  const std::vector<Stripe> wide = stripesOf(encodeLogoRaster(png(solid(800, 200, Qt::black)), 576));
  // Here the width is the limit: 800 shrinks to 374, so 200 becomes 93.5 and rounds to 94. The
  // left edge is (576 - 374) / 2 = 101.
  ASSERT_EQ(wide.size(), 4U);  // 94 rows
  EXPECT_EQ(inkedColumns(wide.front()), (std::pair{101, 101 + 373}));

  struct Box {
    int paper, width, height;
  };
  for (const Box& box : {Box{384, 250, 84}, Box{576, 374, 127}, Box{832, 541, 160}}) {
    const std::vector<Stripe> stripes = stripesOf(encodeLogoRaster(png(solid(2000, 2000, Qt::black)), box.paper));
    // Rounds up to whole stripes: 84 rows need 4 and 160 rows need 7.
    EXPECT_EQ(int(stripes.size()), (box.height + 23) / 24) << box.paper;
    const auto [first, last] = inkedColumns(stripes.front());
    EXPECT_EQ(last - first + 1, box.height) << box.paper;  // a square logo is as wide as it is high
  }
}

TEST(LogoEncoder, TransparentAndLightPartsPrintWhite) {
  QImage logo = solid(100, 48, Qt::transparent);
  QPainter painter(&logo);
  painter.fillRect(0, 0, 50, 48, QColor(0, 0, 0));
  painter.fillRect(50, 0, 25, 48, QColor(200, 200, 200));  // grey 200: above the 180 threshold
  // The painter has to finish before the image is saved as PNG.
  painter.end();
  const std::vector<Stripe> stripes = stripesOf(encodeLogoRaster(png(logo), 576));
  ASSERT_EQ(stripes.size(), 2U);
  // The logo keeps its 100 dots, as it already fits its box, so it starts at column 238. Only the
  // black half leaves ink, columns 238 to 287.
  const int left = static_cast<int>(std::lround((576 - 100) / 2.0));
  EXPECT_EQ(inkedColumns(stripes.front()), (std::pair{left, left + 49}));
}

TEST(LogoEncoder, EscStarStripesPutTheTopRowInTheHighBit) {
  // One row more than a stripe holds, so the last row has to open a second stripe.
  QImage image(2, 25, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(0, 9, qRgb(0, 0, 0));
  image.setPixel(1, 23, qRgb(127, 255, 255));  // red below 128 is black
  image.setPixel(1, 24, qRgb(0, 0, 0));
  const std::vector<Stripe> stripes = stripesOf(encodeEscStar24(image));
  ASSERT_EQ(stripes.size(), 2U);
  // In column 0, row 0 is the high bit of the first byte (80) and row 9 the second bit of the
  // second byte (40). In column 1, row 23 is the lowest bit of the third byte (01). Row 24 starts
  // again at the high bit in the next stripe.
  EXPECT_EQ(stripes[0].columns.toHex(), QByteArray("804000000001"));
  EXPECT_EQ(stripes[1].columns.toHex(), QByteArray("000000800000"));
}

TEST(LogoEncoder, AMissingOrUnreadableLogoGivesNoLogo) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString garbage = QDir(folder.path()).filePath(QStringLiteral("logo.png"));
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  const QString empty = QDir(folder.path()).filePath(QStringLiteral("empty.png"));
  QFile(empty).open(QIODevice::WriteOnly);

  // Two results must stay distinct: no path, an empty path, a missing file and an empty file give
  // nullopt, while a file that holds no picture gives an empty array.
  EXPECT_EQ(runTaskToCompletion(encodeLogoFileEscPos(std::nullopt, 576)), std::nullopt);
  EXPECT_EQ(runTaskToCompletion(encodeLogoFileEscPos(QString(), 576)), std::nullopt);
  EXPECT_EQ(runTaskToCompletion(encodeLogoFileEscPos(QDir(folder.path()).filePath("none.png"), 576)), std::nullopt);
  EXPECT_EQ(runTaskToCompletion(encodeLogoFileEscPos(empty, 576)), std::nullopt);
  EXPECT_EQ(runTaskToCompletion(encodeLogoFileEscPos(garbage, 576)), QByteArray());

  const QString real = QDir(folder.path()).filePath(QStringLiteral("real.png"));
  ASSERT_TRUE(solid(10, 10, Qt::black).save(real));
  const std::optional<QByteArray> encoded = runTaskToCompletion(encodeLogoFileEscPos(real, 576));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded, encodeLogoRaster(png(solid(10, 10, Qt::black)), 576));
}

}  // namespace
}  // namespace morvado
