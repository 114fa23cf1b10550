// The page a thermal printer prints for a raw ESC/POS text job, drawn as an
// image: its standard 12 × 24-dot font (as many dots as the paper's dots allow
// for its characters per line), bold, double width and height, centring, line
// spacing, feeds and ESC * bit images, up to the cut. This is how a receipt
// laid out as text goes out as a raster image.
//
//   QImage page = drawEscPosTextPage(formatBill(job, logo), paperMmToPixels(80), 48);
//
// Draws on any thread; text bytes are taken as Latin-1.
#pragma once

#include <QByteArray>
#include <QImage>

namespace morvado {

QImage drawEscPosTextPage(const QByteArray& bytes, int paperWidthPx, int charsPerLine);

}  // namespace morvado
