// Reads the first worksheet of an XLSX workbook as a grid of trimmed texts.
// Values are the cells' stored texts (numbers unformatted, shared strings
// looked up, inline strings joined); cells without a reference follow the one
// before them. Each row keeps its own number, each cell what it was stored as
// (a number, a date, an error value, a formula saved without its result), and
// a merged range's value fills the range's cells.
//
// Bounded for files from anywhere, not for what the register writes itself (a
// 200,000-item export reads back): a part that unpacks to more than
// kMaxPartBytes or to more than kMaxPackingRatio times its packed size, or a
// cell beyond column XFD, is refused with XlsxFormatError; a sheet beyond
// SheetLimits (rows, cells, characters) with SheetTooLarge, while it is read.
#pragma once

#include "features/inventory/data/sheet_grid.h"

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
  static constexpr std::int64_t kMaxPartBytes = 1024LL * 1024 * 1024;
  // Deflate packs a sheet some 10 to 30 times; a crafted part a thousand.
  static constexpr std::int64_t kMaxPackingRatio = 200;
  // Parts up to this size are read whatever their ratio.
  static constexpr std::int64_t kRatioFreeBytes = 16LL * 1024 * 1024;
  static constexpr std::int64_t kMaxColumns = 16384;  // A to XFD, as spreadsheets allow
  static constexpr std::int64_t kMaxCells = SheetLimits::kMaxCells;
  static constexpr std::int64_t kMaxTextCharacters = SheetLimits::kMaxTextCharacters;

  XlsxSheetReader() = delete;

  // Throws XlsxFormatError or SheetTooLarge.
  static SheetGrid read(const QByteArray& bytes);
};

}  // namespace morvado
