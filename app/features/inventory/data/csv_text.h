// CSV text as spreadsheets read and write it (RFC 4180): cells in double
// quotes when they hold the separator, a quote or a line end, quotes doubled.
//
//   QString text = CsvText::write({{QStringLiteral("Name"), QStringLiteral("Price")}, {QStringLiteral("Tea"), 12.5}});
//   SheetGrid grid = CsvText::readBytes(bytes);   // UTF-8, else Windows-1252; "," or ";" by the first line
//   QString name = grid.rows[1].cells[0].toString();
#pragma once

#include "features/inventory/data/sheet_cell.h"
#include "features/inventory/data/sheet_grid.h"

#include <QByteArray>
#include <QString>

namespace morvado {

class CsvText {
 public:
  CsvText() = delete;

  // Records end in CR LF, none after the last. A text cell a spreadsheet would
  // run as a formula (`opensLikeFormula`, after any "'") gets a leading "'".
  static QString write(const std::vector<SheetRow>& rows);
  // The text of one cell as write() puts it, before quoting.
  static QString cellText(const SheetCell& cell);
  // A cell write() guarded as it was; other cells unchanged. Only for files
  // the register wrote itself: elsewhere a leading "'" is the user's own.
  static QStringView unguarded(QStringView cell);

  // A byte-order mark is dropped, CR LF and CR end lines like LF, malformed
  // quoting keeps its text. Every cell is trimmed and stays text (codes keep
  // their leading zeros); each row has the line its record starts on, blank
  // lines before the first record and after the last are left out. The
  // separator is ";" when the first line with text holds more ";" than ",",
  // and then numbers use a decimal comma. A file beyond SheetLimits throws
  // SheetTooLarge as soon as that is known: its characters before any is read.
  static SheetGrid read(const QString& text);
  // Bytes that are not UTF-8 are read as Windows-1252, a spreadsheet's
  // "CSV (Comma delimited)"; `encoding` says which. The bytes are split into
  // cells first, and only the cells are decoded.
  static SheetGrid readBytes(const QByteArray& bytes);
};

}  // namespace morvado
