// The colours that carry meaning on the stock screens: in stock (and stock
// coming in), low, out (and stock going out).
#pragma once

#include <QColor>
#include <QString>

namespace morvado {

inline const QColor kStockGreen{0x38, 0xA1, 0x69};
inline const QColor kStockOrange{0xED, 0x89, 0x36};
inline const QColor kStockRed{0xE5, 0x3E, 0x3E};

// "color: #rrggbb;" for a label's style sheet.
inline QString textColourStyle(const QColor& colour) { return QStringLiteral("color: %1;").arg(colour.name()); }

}  // namespace morvado
