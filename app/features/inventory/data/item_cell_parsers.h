// How the items sheet reads and writes its cells: numbers, flags and the short
// number form of add-on and preset entries.
#pragma once

#include <QString>

#include <optional>

namespace morvado {

// Keeps digits, "." and "-" (currency signs, spaces and thousands separators go):
// "₹1,200.50" -> 1200.5. With a decimal comma (";"-separated files) "," is the
// decimal point and "." groups thousands: "1.200,5" -> 1200.5, "10,5" -> 10.5.
// Empty or unparsable ("1.2.3", "-") is none.
std::optional<double> parseSheetNumber(const QString& text, bool decimalComma = false);
// yes/y/true/1/unlimited/on and no/n/false/0/off, any case; anything else none.
std::optional<bool> parseSheetFlag(const QString& text);
// 15 for 15.0, 12.75 as the shortest text that reads back the same.
QString shortNumberText(double value);

}  // namespace morvado
