// One cell of a sheet the register writes: a text, a whole number or a real
// number. Writers give each its own form (CSV text, XLSX numeric cell).
#pragma once

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace morvado {

using SheetCell = std::variant<QString, std::int64_t, double>;
using SheetRow = std::vector<SheetCell>;

// A grid read from a file: trimmed texts, rows of any length.
struct SheetGrid {
  std::vector<std::vector<QString>> rows;
  // True for a ";"-separated CSV, whose numbers are written with a decimal comma.
  bool decimalComma = false;
};

}  // namespace morvado
