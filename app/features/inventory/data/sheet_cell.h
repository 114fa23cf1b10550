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

}  // namespace morvado
