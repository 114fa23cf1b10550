// doubleToText: the one text form of a real number wherever its text is kept or
// shown as a value (row text forms, stored JSON): the shortest digits that read
// back to the same double, with ".0" on whole numbers.
//
//   doubleToText(12.5) == "12.5";  doubleToText(500) == "500.0";  doubleToText(1e21) == "1e+21"
#pragma once

#include <QString>

namespace morvado {

QString doubleToText(double value);

}  // namespace morvado
