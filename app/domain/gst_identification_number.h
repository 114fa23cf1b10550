// The GSTIN, the 15-character GST identification number of a shop or a business
// customer: two digits of the state code, ten letters or digits (the PAN), one
// letter or digit, the letter Z and a check character. Texts are trimmed and
// upper-cased before they are judged.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace morvado {

// What makes a text no GSTIN, checked in this order.
enum class GstinFault {
  none,
  form,            // not 2 digits, 10 letters or digits, 1 letter or digit, Z, 1 letter or digit
  stateCode,       // the first two digits are no state code
  checkCharacter,  // the 15th character is not the check character of the first fourteen
};

GstinFault gstinFault(const std::optional<QString>& text);
bool isValidGstin(const std::optional<QString>& text);

// The check character of the first fourteen characters (digits and capital
// letters): Luhn mod 36 over "0-9A-Z", every second character weighted 2.
QChar gstinCheckCharacter(QStringView firstFourteen);

// The first two characters of a valid GSTIN; none for an invalid one.
std::optional<QString> stateCodeFromGstin(const std::optional<QString>& text);

// The shop's state: that of its GSTIN when valid, else the saved code when it is
// exactly one of the state codes, else none.
std::optional<QString> shopStateCode(const std::optional<QString>& shopGstin, const std::optional<QString>& savedState);

}  // namespace morvado
