#include "features/hardware/data/raster_encoder.h"

#include "features/hardware/data/esc_pos_commands.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

constexpr int kThreshold = 200;
constexpr int kBleSafeThreshold = 185;
constexpr int kBlankRed = 248;
constexpr int kWhiteLuma = 248;
constexpr int kBottomPaddingRows = 48;
// No image is taller than this: printers with small buffers drop or garble a
// taller one, and a 100-line bill would otherwise be one image of 4,700 rows.
constexpr int kBandRows = 512;
constexpr int kBleSafeFeedLines = 4;

// Opaque, 32 bits per pixel: what every later step reads.
QImage flattenOnWhite(const QImage& page) {
  if (!page.hasAlphaChannel()) return page.convertToFormat(QImage::Format_RGB32);
  QImage flat(page.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, page);
  painter.end();
  return flat;
}

template <class IsBlank>
bool rowIs(const QImage& image, int y, IsBlank isBlank) {
  const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  return std::all_of(row, row + image.width(), isBlank);
}

bool blankRow(const QImage& image, int y) {
  return rowIs(image, y, [](QRgb pixel) { return qRed(pixel) >= kBlankRed; });
}

bool whiteRow(const QImage& image, int y) {
  return rowIs(image, y, [](QRgb pixel) { return pixelLuma(pixel) >= kWhiteLuma; });
}

struct RowSpan {
  int first = 0;      // the first row of the image that is sent
  int rows = 0;       // rows of the image sent from there
  int whiteRows = 0;  // white rows sent after them
};

// From the first to the last row with ink, then 48 white rows so that the cut
// does not fall on the last line. An image of one row goes as it is.
RowSpan trimVerticalWhitespaceWithPadding(const QImage& image) {
  if (image.height() <= 1) return {0, image.height(), 0};
  const int last = image.height() - 1;
  int top = 0;
  while (top < last && blankRow(image, top)) ++top;
  int bottom = last;
  while (bottom > top && blankRow(image, bottom)) --bottom;
  return {top, bottom - top + 1, kBottomPaddingRows};
}

RowSpan trimTopWhitespaceOnly(const QImage& image) {
  if (image.height() <= 1) return {0, image.height(), 0};
  const int last = image.height() - 1;
  int top = 0;
  while (top < last && whiteRow(image, top)) ++top;
  return {top, image.height() - top, 0};
}

// Without a branch per pixel, so the compiler checks many pixels at once.
bool allWhite(const QRgb* pixels, int count) {
  QRgb all = 0xFFFFFFFFu;
  for (int x = 0; x < count; ++x) all &= pixels[x];
  return all == 0xFFFFFFFFu;
}

// Rows are read straight from the image: no trimmed copy of a page is made.
void appendBand(QByteArray& out, const QImage& image, const RowSpan& span, int firstRow, int rows, int threshold) {
  const int width = image.width();
  const int rowBytes = (width + 7) / 8;
  out += char(0x1D);
  out += 'v';
  out += '0';
  out += char(0);
  out += char(rowBytes & 0xFF);
  out += char((rowBytes >> 8) & 0xFF);
  out += char(rows & 0xFF);
  out += char((rows >> 8) & 0xFF);
  const qsizetype start = out.size();
  out.resize(start + qsizetype(rowBytes) * rows, char(0));
  char* data = out.data() + start;
  // pixelLuma(p) < threshold without a division per pixel: (S + 500) / 1000 < t exactly when S < 1000 t - 500.
  const int inkBelow = threshold * 1000 - 500;
  for (int y = 0; y < rows && firstRow + y < span.rows; ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(span.first + firstRow + y));
    // Most of a receipt is paper: a white row, or eight white pixels, are no ink (the bytes are already 0).
    if (allWhite(pixels, width)) continue;
    char* row = data + qsizetype(y) * rowBytes;
    for (int x0 = 0; x0 < width; x0 += 8) {
      const int count = std::min(8, width - x0);
      if (allWhite(pixels + x0, count)) continue;
      unsigned bits = 0;
      for (int bit = 0; bit < count; ++bit) {
        const QRgb pixel = pixels[x0 + bit];
        const int weighted = 299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel);
        bits |= unsigned(weighted < inkBelow) << (7 - bit);
      }
      row[x0 / 8] = char(bits);
    }
  }
}

QByteArray encodeSpan(const QImage& image, const RowSpan& span, int threshold) {
  const int bandRows = kBandRows;
  const int total = span.rows + span.whiteRows;
  QByteArray out;
  for (int firstRow = 0; firstRow < total; firstRow += bandRows) {
    appendBand(out, image, span, firstRow, std::min(bandRows, total - firstRow), threshold);
  }
  return out;
}

}  // namespace

int pixelLuma(QRgb pixel) {
  // In thousandths, so the halves round exactly and no floating point runs per pixel.
  return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) + 500) / 1000;
}

QByteArray encodeImageGsV0Mono(const QImage& image, int threshold) {
  const QImage opaque = image.format() == QImage::Format_RGB32 ? image : flattenOnWhite(image);
  return encodeSpan(opaque, {0, opaque.height(), 0}, threshold);
}

QByteArray processPages(const RasterJob& job) {
  const RasterOptions& options = job.options;
  const int threshold = options.bleSafeRaster ? kBleSafeThreshold : kThreshold;
  QByteArray out = escPosInit();
  const qsizetype header = out.size();
  for (const QImage& page : job.pages) {
    if (page.isNull()) continue;
    QImage image = flattenOnWhite(page);
    if (image.width() != job.paperWidthPx) {
      const int height = static_cast<int>(std::lround(double(job.paperWidthPx) * image.height() / image.width()));
      image = image.scaled(job.paperWidthPx, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    }
    if (options.bleSafeRaster && options.windowsBands) {
      const RowSpan span = trimTopWhitespaceOnly(image);
      if (span.rows >= 1) out += encodeSpan(image, span, threshold);
    } else {
      out += encodeSpan(image, trimVerticalWhitespaceWithPadding(image), threshold);
    }
  }
  if (out.size() == header) return out;
  if (options.bleSafeRaster) out += escPosFeedLines(kBleSafeFeedLines);
  out += escPosDefaultLineSpacing();
  out += buildReceiptCutSequence(options.feedLines, options.autoCut);
  return out;
}

}  // namespace morvado
