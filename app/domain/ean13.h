// EAN-13 codes: twelve digits and the check digit of them. An item kept under twelve digits prints on its EAN-13
// label with the check digit as the thirteenth, so a scan of the label brings the thirteen back.
//
//   ean13CheckDigit("890123456789") == '0'
//   ean13TwelveDigits("8901234567890") == "890123456789"
#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace morvado {

// The thirteenth digit of twelve digits.
QChar ean13CheckDigit(const QString& twelveDigits);
// The first twelve digits of thirteen that end in their check digit; none for anything else.
std::optional<QString> ean13TwelveDigits(const QString& code);

}  // namespace morvado
