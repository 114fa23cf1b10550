// Feeds the items sheet readers: the first byte chooses CSV or XLSX, the rest
// is the file. A reader may refuse a file with XlsxFormatError or SheetTooLarge; anything else
// (a crash, a leak, undefined behaviour, another exception) is a finding.
// Every cell then goes through the number reader as each kind of number.
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/sheet_number.h"
#include "features/inventory/data/xlsx_sheet_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  morvado::SheetGrid grid;
  try {
    grid = data[0] % 2 == 0 ? morvado::CsvText::readBytes(bytes) : morvado::XlsxSheetReader::read(bytes);
  } catch (const morvado::XlsxFormatError&) {
    return 0;
  } catch (const morvado::SheetTooLarge&) {
    return 0;
  }
  for (const morvado::SheetGridRow& row : grid.rows) {
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const QStringView cell = row.cells[c];
      for (const auto kind : {morvado::SheetNumberKind::money, morvado::SheetNumberKind::quantity,
                              morvado::SheetNumberKind::percent}) {
        const morvado::SheetNumberRead read = morvado::readSheetNumber(cell, row.kindAt(c), kind, grid.decimalComma);
        if (!read.scaled) (void)morvado::sheetNumberFaultText(read.fault, QStringLiteral("Price"), cell, kind);
      }
      (void)morvado::parseSheetFlag(cell);
      (void)morvado::CsvText::unguarded(cell);
    }
  }
  return 0;
}
