// How the items sheet reads its flags and writes the short number form of
// add-on and preset entries (numbers are read by sheet_number.h).
#pragma once

#include <QString>

#include <optional>

namespace morvado {

// yes/y/true/1/unlimited/on and no/n/false/0/off, any case; anything else none.
std::optional<bool> parseSheetFlag(QStringView text);
// 15 for 15.0, 12.75 as the shortest text that reads back the same.
QString shortNumberText(double value);
// The same into `out` (kDoubleTextCapacity characters, double_text.h); returns the end of what it wrote.
char* writeShortNumberText(double value, char* out);

}  // namespace morvado
