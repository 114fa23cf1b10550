// Reads the first worksheet of an XLSX workbook as a grid of trimmed texts.
// Values are the cells' stored texts (numbers unformatted, shared strings
// looked up, inline strings joined); cells without a reference follow the one
// before them.
//
// Bounded for files from anywhere: a part that unpacks to more than
// kMaxPartBytes, a cell beyond column XFD or a sheet of more than kMaxCells
// cells is refused before it is held in memory.
#pragma once

#include "features/inventory/data/sheet_cell.h"

#include <QByteArray>

#include <cstdint>
#include <stdexcept>

namespace morvado {

// A file that is not a readable workbook; what() is the sentence for the user.
class XlsxFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XlsxSheetReader {
 public:
  static constexpr std::int64_t kMaxPartBytes = 64LL * 1024 * 1024;
  static constexpr std::int64_t kMaxColumns = 16384;  // A to XFD, as spreadsheets allow
  static constexpr std::int64_t kMaxCells = 1'000'000;

  XlsxSheetReader() = delete;

  // Throws XlsxFormatError.
  static SheetGrid read(const QByteArray& bytes);
};

}  // namespace morvado
