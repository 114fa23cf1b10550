/*
 * Turns a picture file into ESC * stripes that fit the top of a receipt. One background run reads
 * the file and a second decodes, flattens, shrinks, centres and thresholds it before cutting the
 * canvas into stripes. Exceptions on the way are logged and end as no value, while bytes that are
 * no picture end as a present but empty array, so callers meet both forms.
 */
#include "features/hardware/data/logo_encoder.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"
#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/raster_encoder.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace morvado {

namespace {

constexpr int kStripeRows = 24;
constexpr int kBlackBelow = 180;

int rounded(double value) { return static_cast<int>(std::lround(value)); }

std::optional<QByteArray> readFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

Task<std::optional<QByteArray>> encodeLogo(QString path, int paperWidthPx) {
  const std::optional<QByteArray> bytes = co_await runInBackground([path] { return readFileBytes(path); });
  if (!bytes || bytes->isEmpty()) co_return std::nullopt;
  co_return co_await runInBackground([file = *bytes, paperWidthPx] { return encodeLogoRaster(file, paperWidthPx); });
}

}  // namespace

Task<std::optional<QByteArray>> encodeLogoFileEscPos(std::optional<QString> path, int paperWidthPx) {
  if (!path || path->isEmpty()) co_return std::nullopt;
  try {
    co_return co_await encodeLogo(*path, paperWidthPx);
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("The shop logo could not be encoded; the receipt prints without it"), error);
  }
  co_return std::nullopt;
}

QByteArray encodeLogoRaster(const QByteArray& fileBytes, int paperWidthPx) {
  const QImage decoded = QImage::fromData(fileBytes);
  if (decoded.isNull()) return {};
  QImage flat(decoded.size(), QImage::Format_RGB32);
  // Transparent parts of a logo show this white; without the fill they would show uninitialised
  // pixels.
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, decoded);
  }
  const int maxWidth = rounded(0.65 * paperWidthPx);
  // For 576 dots the box is 374 by 127, for 384 dots 250 by 84.
  const int maxHeight = std::clamp(rounded(0.22 * paperWidthPx), 64, 160);
  int width = flat.width();
  int height = flat.height();
  // Logos are only shrunk, never enlarged. At 576 dots a 1000x500 picture becomes 374x187 here,
  // then 254x127 by the height limit.
  if (width > maxWidth) {
    height = rounded(double(height) * maxWidth / width);
    width = maxWidth;
  }
  if (height > maxHeight) {
    width = rounded(double(width) * maxHeight / height);
    height = maxHeight;
  }
  // A very flat picture can round to nothing: 5000x1 scaled to 374 wide has height 0.
  if (width <= 0 || height <= 0) return {};
  const QImage scaled = flat.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage canvas(paperWidthPx, height, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.drawImage(rounded((paperWidthPx - width) / 2.0), 0, scaled);
  }
  for (int y = 0; y < canvas.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
    for (int x = 0; x < canvas.width(); ++x) row[x] = pixelLuma(row[x]) < kBlackBelow ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  return encodeEscStar24(canvas);
}

QByteArray encodeEscStar24(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  const int width = pixels.width();
  // Spacing equal to the stripe height makes the stripes join without white gaps.
  QByteArray out = escPosLineSpacing(kStripeRows);
  for (int top = 0; top < pixels.height(); top += kStripeRows) {
    out += char(0x1B);
    out += '*';
    out += char(33);
    // The column count goes low byte first: 576 is sent as 0x40, 0x02.
    out += char(width & 0xFF);
    out += char((width >> 8) & 0xFF);
    for (int x = 0; x < width; ++x) {
      for (int group = 0; group < 3; ++group) {
        char bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          // Each column is three bytes with the topmost dot in the highest bit. Rows below the
          // picture stay white: at height 127 the sixth stripe has only 7 real rows.
          const int y = top + group * 8 + bit;
          if (y < pixels.height() && qRed(pixels.pixel(x, y)) < 128) bits = char(bits | (0x80 >> bit));
        }
        out += bits;
      }
    }
    out += '\n';
  }
  out += escPosDefaultLineSpacing();
  return out;
}

}  // namespace morvado
