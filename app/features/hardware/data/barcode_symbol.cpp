/*
 * Encodes label data into bars with ZXing, paints them with QPainter, and judges whether an item
 * code suits an EAN-13. The encoded row has no size of its own: a module gets its width when
 * drawBarcodeModules stretches the row over its box. ean13CodeProblem is a separate check that
 * linearBarcodeModules does not make itself, so a caller has to ask for it.
 */
#include "features/hardware/data/barcode_symbol.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>

namespace morvado {

namespace {

// Compares with ASCII digits because QChar::isDigit also accepts those of other scripts. An empty
// text passes, so the length is tested separately.
bool allDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

std::vector<bool> linearBarcodeModules(LabelBarcodeType type, const QString& data) {
  const bool ean = type == LabelBarcodeType::ean13;
  try {
    // The requested size of 1 by 1 is smaller than the symbol, so ZXing falls back to one column
    // per module. The bars are the same at every height, so reading row 0 is enough.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ean ? ZXing::BarcodeFormat::EAN13 : ZXing::BarcodeFormat::Code128)
                                        .setMargin(0)
                                        .encode(data.toStdWString(), 1, 1);
    std::vector<bool> modules(std::size_t(matrix.width()));
    for (int x = 0; x < matrix.width(); ++x) modules[std::size_t(x)] = matrix.get(x, 0);
    return modules;
  } catch (const std::exception& error) {
    throw std::runtime_error(QStringLiteral("\"%1\" cannot be drawn as %2 barcode (%3).")
                                 .arg(data, ean ? QStringLiteral("an EAN-13") : QStringLiteral("a Code 128"),
                                      QString::fromUtf8(error.what()))
                                 .toStdString());
  }
}

void drawBarcodeModules(QPainter& painter, const QRectF& box, const std::vector<bool>& modules) {
  if (modules.empty()) return;
  const double module = box.width() / double(modules.size());
  for (std::size_t x = 0; x < modules.size();) {
    // Neighbouring bars become one rectangle, which avoids hairline gaps where module edges fall
    // between pixels. Modules 1 1 0 1 in a box 8 wide give a bar at 0 of width 4 and one at 6 of
    // width 2.
    std::size_t end = x;
    while (end < modules.size() && modules[end] == modules[x]) ++end;
    if (modules[x]) painter.fillRect(QRectF(box.left() + double(x) * module, box.top(), double(end - x) * module, box.height()), Qt::black);
    x = end;
  }
}

std::optional<QString> ean13CodeProblem(const QString& code) {
  if ((code.size() != 12 && code.size() != 13) || !allDigits(code)) {
    return QStringLiteral("Item code \"%1\" is not 12 or 13 digits, so an EAN-13 barcode of it would not find the "
                          "item. Print it as Code 128 or a QR code, or correct the code.")
        .arg(code);
  }
  // 8901234567890 passes, as its check digit works out to 0 (28 + 3 × 34 = 130); the same code
  // ending in 1 is refused. Twelve digits have no check digit to compare.
  if (code.size() == 13 && ean13CheckDigit(code) != code.back()) {
    return QStringLiteral("Item code \"%1\" does not end in its EAN-13 check digit (%2), so its barcode would not "
                          "find the item. Print it as Code 128 or a QR code, or correct the code.")
        .arg(code, ean13CheckDigit(code));
  }
  return std::nullopt;
}

}  // namespace morvado
