/*
 * Draws text in black on a white image at normal size, stretches it by the style's scales, pads it
 * to the paper width and encodes it as a mono raster. Both entry points wrap the text before
 * drawing, because the number of wrapped lines sets the image height. They share the font, the
 * blank canvas and the final encoding, so a line and a row of one style match.
 */
#include "features/hardware/data/esc_pos_raster_line.h"

#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/raster_encoder.h"
#include "features/hardware/data/text_fitting.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kGlyphPixels = 19;
// Anti-aliased strokes thinner than a dot keep their ink.
constexpr int kInkThreshold = 170;

QFont rasterFont(bool bold) {
  const PdfFontPair fonts = loadPdfFonts();
  QFont font(bold ? fonts.boldFamily : fonts.regularFamily);
  font.setPixelSize(kGlyphPixels);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

// Drawn at normal size, then stretched by the style's scales as the printer does.
QByteArray encodeScaled(const QImage& normal, const EscPosTextStyle& style, int paperWidthPx) {
  QImage image = normal;
  // The fast transformation repeats pixels without smoothing, so at double size one dot becomes a
  // block of 2 by 2.
  if (style.widthScale != 1 || style.heightScale != 1) {
    image = normal.scaled(normal.width() * style.widthScale, normal.height() * style.heightScale,
                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  // Integer division can leave the stretched image short: 512 dots at width scale 3 are drawn 170
  // wide and stretched to 510, so 2 white dots are added.
  if (image.width() != paperWidthPx) {
    QImage full(paperWidthPx, image.height(), QImage::Format_RGB32);
    full.fill(Qt::white);
    QPainter painter(&full);
    const int x = style.alignment == EscPosAlignment::centre ? (paperWidthPx - image.width()) / 2 : 0;
    painter.drawImage(x, 0, image);
    painter.end();
    image = full;
  }
  return encodeImageGsV0Mono(image.convertToFormat(QImage::Format_RGB32), kInkThreshold);
}

QImage blankRows(int width, int rows) {
  // The minimums keep the image from being empty, which a painter could not draw on; three rows
  // give a height of 90 dots.
  QImage image(std::max(width, 8), std::max(rows, 1) * kEscPosLineDots, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

QByteArray rasterTextLine(const QString& text, const EscPosTextStyle& style, int paperWidthPx, int charsPerLine) {
  Q_UNUSED(charsPerLine);
  const int width = paperWidthPx / style.widthScale;
  const QFont font = rasterFont(style.bold);
  // Wrapping is given a surface to measure on before the real image can exist, since its height
  // depends on the result.
  QImage probe = blankRows(width, 1);
  const QStringList lines = wrapTextToWidth(text, font, width, &probe);
  QImage image = blankRows(width, int(lines.size()));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int align = style.alignment == EscPosAlignment::centre ? Qt::AlignHCenter : Qt::AlignLeft;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    painter.drawText(QRect(0, int(i) * kEscPosLineDots, width, kEscPosLineDots), align | Qt::AlignVCenter, lines[i]);
  }
  painter.end();
  // The drawing already holds the alignment: the image is as wide as the paper.
  EscPosTextStyle placed = style;
  placed.alignment = EscPosAlignment::left;
  return encodeScaled(image, placed, paperWidthPx);
}

QByteArray rasterTextRow(const std::vector<EscPosRowCell>& cells, const EscPosTextStyle& style, int paperWidthPx,
                         int charsPerLine) {
  // Dots per character: 576 / 48 gives 12, so a 20-character cell is 240 dots wide and the next
  // starts at dot 240. charsPerLine must not be 0.
  const int cellDots = paperWidthPx / charsPerLine;
  const int width = paperWidthPx / style.widthScale;
  const QFont font = rasterFont(style.bold);
  QImage probe = blankRows(width, 1);
  const int firstWidth = cells.empty() ? 0 : cells.front().widthChars * cellDots;
  // Without cells, a single empty line still yields one blank row.
  const QStringList firstLines =
      cells.empty() ? QStringList{QString()} : wrapTextToWidth(cells.front().text, font, firstWidth, &probe);
  QImage image = blankRows(width, int(firstLines.size()));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int left = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int cellWidth = cells[i].widthChars * cellDots;
    const int align = (cells[i].rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (i == 0) {
      for (qsizetype row = 0; row < firstLines.size(); ++row) {
        painter.drawText(QRect(left, int(row) * kEscPosLineDots, cellWidth, kEscPosLineDots), align, firstLines[row]);
      }
    } else {
      painter.drawText(QRect(left, 0, cellWidth, kEscPosLineDots), align,
                       elideTextToWidth(cells[i].text, font, cellWidth, &probe));
    }
    // Advances by the cell's full width, however short its text, which keeps the columns in place.
    left += cellWidth;
  }
  painter.end();
  return encodeScaled(image, style, paperWidthPx);
}

}  // namespace morvado
