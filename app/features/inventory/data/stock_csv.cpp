/*
 * Builds the stock export as rows of cells, a header and then one row per item, and leaves turning
 * them into text to CsvText. itemCells() has to return its nine cells in the order of the header
 * in stockCsv(), as nothing else ties the two together.
 */
#include "features/inventory/data/stock_csv.h"

#include "core/utils/currency.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/stock_status.h"

#include <QDate>

namespace morvado {

namespace {

// Names and codes are text cells, so one a spreadsheet would run as a formula is guarded.
SheetRow itemCells(const Item& item, const std::map<std::int64_t, QString>& categoryNames) {
  // A category id absent from the map leaves the cell empty instead of stopping the export.
  const auto category = categoryNames.find(item.categoryId);
  // Zero or negative stock gets no value: at a cost of 40, a stock of 2.5 is worth 100, while a
  // stock of -3 leaves the cell empty.
  const bool valued = item.costPrice && item.stockQty > 0;
  return {item.name,
          item.code.value_or(QString()),
          category != categoryNames.end() ? category->second : QString(),
          QString::fromUtf8(sellUnitFromStorage(item.sellUnit).shortLabel),
          item.stockQty,
          effectiveLowStockThreshold(item),
          item.costPrice ? formatAmountDecimals(*item.costPrice) : QString(),
          valued ? formatAmountDecimals(*item.costPrice * item.stockQty) : QString(),
          stockStatusLabel(item)};
}

}  // namespace

QString stockCsv(const std::vector<Item>& items, const std::map<std::int64_t, QString>& categoryNames) {
  std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"),
                              QStringLiteral("Unit"), QStringLiteral("Stock"), QStringLiteral("Low-stock level"),
                              QStringLiteral("Cost price"), QStringLiteral("Stock value (cost)"), QStringLiteral("Status")}};
  for (const Item& item : items) rows.push_back(itemCells(item, categoryNames));
  return CsvText::write(rows);
}

QString stockCsvFileName(const QDate& date) {
  return QStringLiteral("stock_") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

}  // namespace morvado
