// The fixed colours that carry meaning on the register, its dialogs, messages and the checkout page, beside
// the theme: confirmations, warnings and errors.
#pragma once

#include <QColor>
#include <QString>

namespace morvado {

inline const QColor kRegisterGreen{0x38, 0xA1, 0x69};   // success
inline const QColor kRegisterOrange{0xED, 0x89, 0x36};  // attention: held bills
inline const QColor kRegisterRed{0xE5, 0x3E, 0x3E};     // failure, removal, voids
inline const QColor kUpiPurple{0x5E, 0x35, 0xB1};       // the UPI payment method

inline QString registerTextColour(const QColor& colour) { return QStringLiteral("color: %1;").arg(colour.name()); }

// A filled button in `colour` with white text.
inline QString filledButtonStyle(const QColor& colour) {
  return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                        "padding: 6px 14px; } QPushButton:disabled { background: #BDBDBD; }")
      .arg(colour.name());
}

}  // namespace morvado
