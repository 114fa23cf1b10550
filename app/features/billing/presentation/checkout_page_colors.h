// The fixed colours the register's dialogs and the checkout page share beside
// the theme: confirmations, warnings and errors.
#pragma once

#include <QColor>
#include <QString>

namespace morvado {

inline const QColor kRegisterGreen{0x38, 0xA1, 0x69};
inline const QColor kRegisterOrange{0xED, 0x89, 0x36};
inline const QColor kRegisterRed{0xE5, 0x3E, 0x3E};
inline const QColor kUpiPurple{0x5E, 0x35, 0xB1};

inline QString registerTextColour(const QColor& colour) { return QStringLiteral("color: %1;").arg(colour.name()); }

}  // namespace morvado
