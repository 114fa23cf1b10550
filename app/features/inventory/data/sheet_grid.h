// A sheet as it was read from a CSV or XLSX file: rows of trimmed texts, each
// row with the number the spreadsheet shows for it, and for XLSX cells what the
// workbook stored them as, so a date or an error value is never taken for a
// number.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

enum class SheetCellKind : std::uint8_t {
  text,                 // typed or stored as text; every CSV cell
  number,               // an XLSX number as stored: "12.5", "1E-3"
  percentage,           // an XLSX number shown as a percentage: "0.18" for 18 %
  date,                 // an XLSX date or time, its text the ISO form: "2025-01-05 10:30"
  boolean,              // an XLSX TRUE or FALSE: "1" or "0"
  error,                // an XLSX error value: "#DIV/0!"
  formulaWithoutValue,  // an XLSX formula saved without its result: ""
};

struct SheetGridRow {
  // The XLSX row's own number, or the CSV line the record starts on.
  int number = 0;
  std::vector<QString> cells;
  // One per cell; empty when every cell is text.
  std::vector<SheetCellKind> kinds;

  SheetCellKind kindAt(std::size_t column) const {
    return column < kinds.size() ? kinds[column] : SheetCellKind::text;
  }
  bool isBlank() const {
    for (const QString& cell : cells) {
      if (!cell.isEmpty()) return false;
    }
    return true;
  }
  bool operator==(const SheetGridRow&) const = default;
};

struct SheetGrid {
  std::vector<SheetGridRow> rows;
  // True for a ";"-separated CSV, whose numbers are written with a decimal comma.
  bool decimalComma = false;
  // What a CSV file was read as ("UTF-8", "Windows-1252"); empty for XLSX.
  QString encoding;
};

}  // namespace morvado
