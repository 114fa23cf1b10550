// A read sheet's cells as texts, for comparing with what a test expects.
#pragma once

#include "features/inventory/data/sheet_grid.h"

#include <QString>

#include <vector>

namespace morvado::testing {

inline std::vector<QString> textsOf(const SheetGridRow& row) {
  std::vector<QString> texts;
  for (const QStringView cell : row.cells) texts.push_back(cell.toString());
  return texts;
}

inline std::vector<std::vector<QString>> textsOf(const SheetGrid& grid) {
  std::vector<std::vector<QString>> rows;
  for (const SheetGridRow& row : grid.rows) rows.push_back(textsOf(row));
  return rows;
}

}  // namespace morvado::testing
