// doubleToText: the text of a real number that files, peers and analytics
// depend on: the shortest decimal that reads back to the same double, whole
// numbers with ".0", exponent form only for very large or very small values.
//
//   doubleToText(125) == "125.0"; doubleToText(99.5) == "99.5"; doubleToText(1e21) == "1e+21"
//   doubleToText(NAN) == "NaN";   doubleToText(-INFINITY) == "-Infinity"
#pragma once

#include <QString>

namespace morvado {

QString doubleToText(double value);

}  // namespace morvado
