// The label sizes and symbols of item labels, with the sizes each draws at.
#pragma once

#include <QString>

namespace morvado {

enum class LabelSize { small, medium, large };
enum class LabelBarcodeType { code128, ean13, qrCode };

struct LabelSizeSpec {
  QString label;  // as the label dialogs show it
  double widthMm = 0;
  double heightMm = 0;
  double namePt = 0;
  double pricePt = 0;
  double qrSidePt = 0;
  double linearWidthPt = 0;
  double linearHeightPt = 0;
};

const LabelSizeSpec& labelSizeSpec(LabelSize size);
double millimetresToPoints(double mm);

}  // namespace morvado
