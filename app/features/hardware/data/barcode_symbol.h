// Linear barcodes of item labels (Code 128, EAN-13) as their bars, drawn as
// vector rectangles so they stay sharp at any raster resolution.
//
//   const std::vector<bool> bars = linearBarcodeModules(LabelBarcodeType::ean13, "890123456789");
//   drawBarcodeModules(painter, QRectF(0, 0, 50, 16), bars);
#pragma once

#include "domain/ean13.h"
#include "features/hardware/data/label_size.h"

#include <QPainter>
#include <QString>

#include <optional>
#include <vector>

namespace morvado {

// One entry per module, true for a bar, without quiet zones. Data the symbol
// cannot carry throws std::runtime_error with a sentence naming it.
std::vector<bool> linearBarcodeModules(LabelBarcodeType type, const QString& data);
void drawBarcodeModules(QPainter& painter, const QRectF& box, const std::vector<bool>& modules);

// Why an item code would give an EAN-13 barcode that scans as another code
// (not 12 or 13 digits, or 13 with a wrong check digit); none when it is sound.
std::optional<QString> ean13CodeProblem(const QString& code);

}  // namespace morvado
