// What an items import found in a sheet, before anything is written: the rows
// to write (each matched to its item or new), the rows skipped and why, the
// warnings, the headers no column matched and the categories to create.
#pragma once

#include "core/database/generated/items_table.h"
#include "domain/money.h"
#include "features/inventory/data/item_column.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

struct ItemImportIssue {
  int row = 0;  // the row as the spreadsheet numbers it (the CSV's line), 0 for the whole file
  QString message;
  bool operator==(const ItemImportIssue&) const = default;
};

struct ItemAddOn {
  QString name;
  Money price;
};

struct ItemPresetEntry {
  Money price;
  double quantity = 0;  // exact to the thousandth
};

struct ItemImportRow {
  int rowNumber = 0;
  QString name;
  QString category;
  std::optional<QString> code;
  std::bitset<kItemColumnCount> filled;
  std::optional<Money> price, wholesale, cost, discountAmount;
  // Exact to the thousandth (quantities) and to the hundredth (rates).
  std::optional<double> stock, lowStock, tax, discountPercent;
  std::optional<bool> unlimited, priceIncludesTax, active;
  std::optional<QString> hsn;
  std::optional<QString> sellUnit;
  // None for an empty cell; shared by the row's copies.
  std::shared_ptr<const std::vector<ItemAddOn>> addOns;
  std::shared_ptr<const std::vector<ItemPresetEntry>> presets;
  // The matched item as the plan read it, shared with the other rows of the plan.
  std::shared_ptr<const Item> existing;

  bool has(ItemColumn column) const { return filled.test(static_cast<std::size_t>(column)); }
};

struct ItemImportPlan {
  // The row the column headers were read from; rows above it (titles) are passed over.
  int headerRow = 0;
  // What a CSV file was read as ("UTF-8", "Windows-1252"); empty for XLSX.
  QString encoding;
  std::vector<ItemImportRow> rows;
  std::vector<ItemImportIssue> errors;
  std::vector<ItemImportIssue> warnings;
  QStringList ignoredHeaders;
  QStringList newCategories;

  int newCount() const;
  int updateCount() const;
};

struct ItemImportResult {
  int created = 0;
  int updated = 0;
  int failed = 0;
};

}  // namespace morvado
