// The numbers of an items sheet, read exactly or refused with the reason. A
// cell is read in the forms shops write ("₹1,25,000.50", "Rs. 50", "125,000.50",
// "18%", "10,5" in a file with a decimal comma); anything else, and a date, a
// spreadsheet error or a formula without its value, is a fault to report,
// never a number to guess.
//
//   SheetNumberRead price = readSheetNumber(cell, kind, SheetNumberKind::money, grid.decimalComma);
//   if (!price.scaled) plan.errors.push_back({n, name + ": " + sheetNumberFaultText(price.fault, header, cell, kind)});
//   Money money = Money::fromPaise(*price.scaled);
#pragma once

#include "features/inventory/data/sheet_grid.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace morvado {

// What a cell holds, and how exactly the register keeps it.
enum class SheetNumberKind {
  money,     // in paise: two decimals, a leading ₹, "Rs" or "Rs." and a trailing "/-" allowed
  quantity,  // in thousandths: three decimals
  percent,   // in basis points (hundredths of a percent): two decimals, a trailing "%" allowed
};

enum class SheetNumberFault {
  notANumber,
  tooManyDecimals,
  tooLarge,
  percentage,  // a cell shown as a percentage where an amount or a quantity belongs
  date,
  boolean,
  spreadsheetError,
  formulaWithoutValue,
};

struct SheetNumberRead {
  // Paise, thousandths or basis points; none with the fault.
  std::optional<std::int64_t> scaled;
  SheetNumberFault fault = SheetNumberFault::notANumber;
};

// Prices up to ten crore less a paisa (₹9,99,99,999.99), quantities up to ten crore units either way.
inline constexpr std::int64_t kMaxSheetPaise = 9'999'999'999;
inline constexpr std::int64_t kMaxSheetThousandths = 100'000'000LL * 1000;

// A non-empty cell. Grouping is Western (125,000) or Indian (1,25,000); in a
// file with a decimal comma "." groups and "," is the decimal point. Trailing
// zeros count for nothing ("10.500" is 10.5). A stored XLSX number is taken to
// the 15 digits a spreadsheet shows, so a formula's 117.99999999999999 is 118.
SheetNumberRead readSheetNumber(QStringView text, SheetCellKind cellKind, SheetNumberKind kind, bool decimalComma);

// The sentence after the row's name: "RetailPrice \"Rs 5O\" is not a number".
QString sheetNumberFaultText(SheetNumberFault fault, const QString& header, QStringView text, SheetNumberKind kind);
// The same for a cell of any column that holds no value to use (an error value,
// a formula without its result); none for every other cell.
std::optional<QString> sheetCellFaultText(SheetCellKind cellKind, const QString& header, QStringView text);

}  // namespace morvado
