// A sheet as it was read from a CSV or XLSX file: rows of trimmed texts, each
// row with the number the spreadsheet shows for it, and for XLSX cells what the
// workbook stored them as, so a date or an error value is never taken for a
// number.
//
// The cells' characters live in the grid's own store, one block after another,
// and a cell is a view into it: a sheet of a million rows takes a few blocks of
// text, not an allocation per cell. Views stay valid while the grid or a copy
// of it lives.
//
//   SheetGrid grid;
//   grid.rows.push_back({.number = 1, .cells = {grid.text.copy(u"Name"), grid.text.copy(u"RetailPrice")}});
//   QString name = grid.rows[1].cells[0].toString();
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace morvado {

// What an items file may hold, CSV or XLSX: a spreadsheet's own number of
// rows, and more cells and text than any catalogue needs. A file beyond them is
// refused while it is read, before it takes memory many times its size; one
// larger than kMaxFileBytes before it is read at all. No file within the other
// limits comes near that size: a CSV's characters (its separators and line ends
// among them) take at most four bytes each, and an XLSX packs its parts.
struct SheetLimits {
  static constexpr std::int64_t kMaxRows = 1'048'576;
  static constexpr std::int64_t kMaxCells = 10'000'000;
  static constexpr std::int64_t kMaxTextCharacters = 100'000'000;
  static constexpr std::int64_t kMaxFileBytes = 4 * kMaxTextCharacters;
};

// A file beyond SheetLimits; what() is the sentence for the user.
class SheetTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static SheetTooLarge rows();
  static SheetTooLarge cells();
  static SheetTooLarge characters();
  static SheetTooLarge fileSize();
};

enum class SheetCellKind : std::uint8_t {
  text,                 // typed or stored as text; every CSV cell
  number,               // an XLSX number as stored: "12.5", "1E-3"
  percentage,           // an XLSX number shown as a percentage: "0.18" for 18 %
  date,                 // an XLSX date or time, its text the ISO form: "2025-01-05 10:30"
  boolean,              // an XLSX TRUE or FALSE: "1" or "0"
  error,                // an XLSX error value: "#DIV/0!"
  formulaWithoutValue,  // an XLSX formula saved without its result: ""
};

// Where a grid's characters are kept: blocks that never move, shared by copies of the grid.
class SheetText {
 public:
  SheetText() = default;
  // A copy shares what is kept and keeps what comes next in blocks of its own.
  SheetText(const SheetText& other) : blocks_(other.blocks_) {}
  SheetText& operator=(const SheetText& other);
  SheetText(SheetText&&) noexcept = default;
  SheetText& operator=(SheetText&&) noexcept = default;

  // Room for up to `most` characters, to be kept by keep() before the next call.
  char16_t* room(qsizetype most);
  // The first `written` characters of the last room(), kept.
  QStringView keep(qsizetype written);
  QStringView copy(QStringView text);

 private:
  static constexpr qsizetype kBlockCharacters = 1 << 20;
  std::vector<std::shared_ptr<char16_t[]>> blocks_;
  qsizetype used_ = 0;
  qsizetype size_ = 0;
};

struct SheetGridRow {
  // The XLSX row's own number, or the CSV line the record starts on.
  int number = 0;
  std::vector<QStringView> cells;
  // One per cell; empty when every cell is text.
  std::vector<SheetCellKind> kinds;

  SheetCellKind kindAt(std::size_t column) const {
    return column < kinds.size() ? kinds[column] : SheetCellKind::text;
  }
  bool isBlank() const {
    for (QStringView cell : cells) {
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
  SheetText text;
};

}  // namespace morvado
