// Feeds the items sheet readers: the first byte chooses CSV or XLSX, the rest
// is the file. A reader may refuse a file with XlsxFormatError; anything else
// (a crash, a leak, undefined behaviour, another exception) is a finding.
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/xlsx_sheet_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  morvado::SheetGrid grid;
  if (data[0] % 2 == 0) {
    grid = morvado::CsvText::readBytes(bytes);
  } else {
    try {
      grid = morvado::XlsxSheetReader::read(bytes);
    } catch (const morvado::XlsxFormatError&) {
      return 0;
    }
  }
  for (const auto& row : grid.rows) {
    for (const QString& cell : row) {
      (void)morvado::parseSheetNumber(cell, grid.decimalComma);
      (void)morvado::parseSheetFlag(cell);
    }
  }
  return 0;
}
