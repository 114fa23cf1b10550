// Writes rows as a one-sheet XLSX workbook: numbers as numeric cells, texts as
// text cells, empty texts as no cell; the header row bold on #E8EAF6 and each
// header column as wide as its widest content. Written as XML parts in a ZIP
// package of our own: libxlsxwriter's minizip and QuaZip's export the same
// symbols, and in one process its writes land in QuaZip's functions.
#pragma once

#include "features/inventory/data/sheet_cell.h"

#include <QByteArray>
#include <QString>

namespace morvado {

class XlsxSheetWriter {
 public:
  XlsxSheetWriter() = delete;

  // Throws std::runtime_error when the package cannot be built.
  static QByteArray write(const std::vector<SheetRow>& rows, const QString& sheetName);
  // The auto-fit width (in characters) of a column whose longest text has this many characters.
  static double widthForLongest(qsizetype characters);
};

}  // namespace morvado
