/*
 * Encodes text into a grid of dark and light modules with libqrencode and paints that grid with
 * QPainter, one black square per dark module.
 */
#include "features/hardware/data/qr_symbol.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace morvado {

QrSymbol qrCodeSymbol(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // Version 0 lets the library take the smallest symbol that fits.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
  if (!code) throw std::runtime_error("The text is too long for a QR code.");
  QrSymbol symbol{.side = code->width};
  symbol.modules.reserve(std::size_t(code->width) * std::size_t(code->width));
  // Only the lowest bit of a module byte means dark.
  for (int i = 0; i < code->width * code->width; ++i) symbol.modules.push_back((code->data[i] & 1) != 0);
  return symbol;
}

void drawQrSymbol(QPainter& painter, const QRectF& box, const QrSymbol& symbol) {
  if (symbol.side == 0) return;
  // Only the width counts: 22 units over 21 modules give about 1.05 each.
  const double module = box.width() / symbol.side;
  for (int y = 0; y < symbol.side; ++y) {
    for (int x = 0; x < symbol.side; ++x) {
      if (!symbol.modules[std::size_t(y * symbol.side + x)]) continue;
      // A hair wider than the module, so neighbours leave no light seam in a raster.
      painter.fillRect(QRectF(box.left() + x * module, box.top() + y * module, module + 0.01, module + 0.01), Qt::black);
    }
  }
}

}  // namespace morvado
