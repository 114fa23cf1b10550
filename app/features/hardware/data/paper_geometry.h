// The receipt roll's geometry, from its width in millimetres: characters per
// line of the printer's standard font, printable dots at 203 dpi, and the
// PDF sizes derived from those dots.
//
//   receiptCharsPerLine(80) == 48;  paperMmToPixels(80) == 576;  receiptContentWidthPt(80) ≈ 200.30
#pragma once

namespace morvado {

// The thermal printers' resolution, in dots per inch.
inline constexpr double kReceiptPrinterDpi = 203;

// 32 up to 58 mm, 48 up to 80 mm, 64 above.
int receiptCharsPerLine(int paperWidthMm);
// 384, 576 and 832 at 58, 80 and 104 mm; other widths by the printable width
// (8 mm less, kept within 40..104 mm) in whole bytes of eight dots.
int paperMmToPixels(int paperWidthMm);
// 1.0 at 80 mm.
double paperMmToFontScale(int paperWidthMm);
// The printable dots in points, less 4 points of margin.
double receiptContentWidthPt(int paperWidthMm);

}  // namespace morvado
