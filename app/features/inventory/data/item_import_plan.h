// What an items import found in a sheet, before anything is written: the rows
// to write (each matched to its item or new), the rows skipped and why, the
// warnings, the headers no column matched and the categories to create.
#pragma once

#include "core/database/generated/items_table.h"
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
  int row = 0;  // 1-based row of the sheet, 0 for the whole file
  QString message;
  bool operator==(const ItemImportIssue&) const = default;
};

struct ItemAddOn {
  QString name;
  double price = 0;
};

struct ItemPresetEntry {
  double price = 0;
  double quantity = 0;
};

struct ItemImportRow {
  int rowNumber = 0;
  QString name;
  QString category;
  std::optional<QString> code;
  std::bitset<kItemColumnCount> filled;
  std::optional<double> price, wholesale, cost, stock, lowStock, tax, discountPercent, discountAmount;
  std::optional<bool> unlimited, priceIncludesTax, active;
  std::optional<QString> hsn;
  std::optional<QString> sellUnit;
  std::optional<std::vector<ItemAddOn>> addOns;
  std::optional<std::vector<ItemPresetEntry>> presets;
  // The matched item as the plan read it, shared with the other rows of the plan.
  std::shared_ptr<const Item> existing;

  bool has(ItemColumn column) const { return filled.test(static_cast<std::size_t>(column)); }
};

struct ItemImportPlan {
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
