// CSV text as spreadsheets read and write it (RFC 4180): cells in double
// quotes when they hold the separator, a quote or a line end, quotes doubled.
//
//   QString text = CsvText::write({{QStringLiteral("Name"), QStringLiteral("Price")}, {QStringLiteral("Tea"), 12.5}});
//   SheetGrid grid = CsvText::read(text);   // separator "," or ";" by the first line
#pragma once

#include "features/inventory/data/sheet_cell.h"

#include <QString>

namespace morvado {

class CsvText {
 public:
  CsvText() = delete;

  // Records end in CR LF, none after the last. A text cell a spreadsheet would
  // run as a formula (starting with "=", "+", "-" or "@") gets a leading "'".
  static QString write(const std::vector<SheetRow>& rows);
  // The text of one cell as write() puts it, before quoting.
  static QString cellText(const SheetCell& cell);

  // Never fails: a byte-order mark is dropped, line ends become LF, the whole
  // text is trimmed, then split; malformed quoting keeps its text. Every cell is
  // trimmed and stays text (codes keep their leading zeros). The separator is ";"
  // when the first line holds more ";" than ",", and then numbers use a decimal
  // comma. A cell that write() guarded against formulas reads back as it was.
  static SheetGrid read(QString text);
  static SheetGrid readBytes(const QByteArray& bytes);
};

}  // namespace morvado
