/*
 * Turns a paper width into printable dots, by fixed values for three common rolls and by rounding
 * for other widths; the font scale and the PDF content width both follow from that dot count.
 */
#include "features/hardware/data/paper_geometry.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

constexpr double kDotsPerInch = 203;
constexpr double kMmPerInch = 25.4;
constexpr int kReferenceDots = 576;

}  // namespace

int receiptCharsPerLine(int paperWidthMm) {
  if (paperWidthMm <= 58) return 32;
  if (paperWidthMm <= 80) return 48;
  return 64;
}

int paperMmToPixels(int paperWidthMm) {
  switch (paperWidthMm) {
    case 58: return 384;
    case 80: return 576;
    case 104: return 832;
    default: break;
  }
  const int printableMm = std::clamp(paperWidthMm - 8, 40, 104);
  // At 72 mm, 64 printable mm are 511.5 dots or 63.9 bytes, which gives 64 bytes, 512 dots.
  return static_cast<int>(std::round(printableMm * kDotsPerInch / kMmPerInch / 8)) * 8;
}

double paperMmToFontScale(int paperWidthMm) { return paperMmToPixels(paperWidthMm) / double(kReferenceDots); }

double receiptContentWidthPt(int paperWidthMm) { return paperMmToPixels(paperWidthMm) * 72 / kDotsPerInch - 4; }

}  // namespace morvado
