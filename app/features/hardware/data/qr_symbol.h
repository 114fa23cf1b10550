// QR codes of item labels, low error correction, drawn as vector squares.
//
//   const QrSymbol qr = qrCodeSymbol(code);
//   drawQrSymbol(painter, QRectF(0, 0, 22, 22), qr);
#pragma once

#include <QPainter>
#include <QString>

#include <vector>

namespace morvado {

struct QrSymbol {
  int side = 0;  // modules per row, without the quiet zone
  std::vector<bool> modules;  // row by row, true for dark
};

// The text as UTF-8; throws std::runtime_error when it is too long for a QR code.
QrSymbol qrCodeSymbol(const QString& text);
void drawQrSymbol(QPainter& painter, const QRectF& box, const QrSymbol& symbol);

}  // namespace morvado
