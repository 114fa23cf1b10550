/*
 * Keeps one constant spec per label size, shared by reference, and converts millimetres to points.
 */
#include "features/hardware/data/label_size.h"

namespace morvado {

const LabelSizeSpec& labelSizeSpec(LabelSize size) {
  static const LabelSizeSpec small{QStringLiteral("Small (50x25mm)"), 50, 25, 7, 8, 15, 40, 12};
  static const LabelSizeSpec medium{QStringLiteral("Medium (60x40mm)"), 60, 40, 9, 10, 22, 50, 16};
  static const LabelSizeSpec large{QStringLiteral("Large (80x50mm)"), 80, 50, 11, 14, 30, 65, 22};
  switch (size) {
    case LabelSize::small: return small;
    case LabelSize::medium: return medium;
    case LabelSize::large: return large;
  }
  // Only a value outside the enum gets here.
  return medium;
}

// 72 points make 25.4 mm, so 50 mm gives about 141.7.
double millimetresToPoints(double mm) { return mm * 72 / 25.4; }

}  // namespace morvado
