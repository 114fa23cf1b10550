// doubleToText: the text of a real number that files, peers and analytics
// depend on: the shortest decimal that reads back to the same double, whole
// numbers with ".0", exponent form only for very large or very small values.
//
//   doubleToText(125) == "125.0"; doubleToText(99.5) == "99.5"; doubleToText(1e21) == "1e+21"
//   doubleToText(NAN) == "NaN";   doubleToText(-INFINITY) == "-Infinity"
//
// writeDoubleText puts the same characters into a buffer, for writers of
// millions of numbers that would otherwise allocate a string for each:
//   char text[kDoubleTextCapacity];
//   out.append(text, writeDoubleText(value, text) - text);
#pragma once

#include <QString>

#include <cstddef>

namespace morvado {

inline constexpr std::size_t kDoubleTextCapacity = 64;

QString doubleToText(double value);
// Writes into `out` (kDoubleTextCapacity characters) and returns the end of what it wrote.
char* writeDoubleText(double value, char* out);

}  // namespace morvado
