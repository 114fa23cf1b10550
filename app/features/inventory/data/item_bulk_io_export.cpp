// The export and template rows of the items sheet and their two writers.
#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/utils/background.h"
#include "domain/money.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/xlsx_sheet_writer.h"

#include <cmath>
#include <map>

namespace morvado {

namespace {

// Turns the stored catalogue into sheet rows and writes them as CSV text or an xlsx file.
// exportRows reads the tables first, groups add-ons and presets by item id, then builds a header
// row and a row per item; the CSV and xlsx exports both start from those rows and render them in
// the background. The template takes the same header and the same writers with two sample items.
// Cells are positional, so exportRow and templateRows must both follow the order of
// allItemColumns().
const QString kSheetName = QStringLiteral("Items");

using tables::categories;
using tables::items;
using tables::itemModifiers;
using tables::itemPricePresets;

QString yesNo(bool flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); }

// Stored reals as the register keeps them (paise, thousandths of a unit,
// hundredths of a percent), so an export reads back exactly: a stock that sums
// to 9.700000000000001 is written 9.7.
double exportExactTo(double value, double per) {
  // Non-finite and huge values go out unrounded: llround has no defined result outside the range
  // of long long.
  if (!std::isfinite(value) || std::fabs(value) * per >= 1e15) return value;
  // 0.30000000000000004 with per = 1000 rounds to 300 and comes back as 0.3.
  return static_cast<double>(std::llround(value * per)) / per;
}
double exportMoney(double rupees) {
  // An amount Money cannot hold is written as it is stored, so the cell is not lost.
  const std::optional<Money> paise = Money::tryFromRupees(rupees);
  return paise ? paise->rupees() : rupees;
}
double exportQuantity(double value) { return exportExactTo(value, 1000); }
double exportRate(double percent) { return exportExactTo(percent, 100); }

// Nothing stored gives an empty cell while a stored 0 gives 0, so "not set" and "zero" stay apart
// in the file.
SheetCell moneyOrEmpty(const std::optional<double>& value) {
  if (!value) return QString();
  return exportMoney(*value);
}

SheetCell quantityOrEmpty(const std::optional<double>& value) {
  if (!value) return QString();
  return exportQuantity(*value);
}

// The caller rounds first, so a discount of 0.004 percent has already become 0 here and leaves the
// cell empty.
SheetCell nonZeroOrEmpty(double value) {
  if (value == 0) return QString();
  return value;
}

SheetRow headerRow() {
  SheetRow row;
  for (ItemColumn column : allItemColumns()) row.emplace_back(itemColumnHeader(column));
  return row;
}

// Writes "Extra ghee:15|Cheese:25". The import splits a part at its last colon, so a name with a
// colon of its own still reads back whole.
QString addOnsText(const std::vector<ItemModifier>& addOns) {
  QStringList parts;
  for (const ItemModifier& addOn : addOns) parts << addOn.name + u':' + shortNumberText(exportMoney(addOn.extraPrice));
  return parts.join(u'|');
}

// Quantity comes first, then price: 0.5 for 75 and 1 for 140 give "0.5=75|1=140".
QString presetsText(const std::vector<ItemPricePreset>& entries) {
  QStringList parts;
  for (const ItemPricePreset& entry : entries) {
    parts << shortNumberText(exportQuantity(entry.quantity)) + u'=' + shortNumberText(exportMoney(entry.price));
  }
  return parts.join(u'|');
}

// The order of the cells is the order of the header row; a new column has to be added at the same
// place in both. An item with unlimited stock leaves its stock cell empty and says "yes" in the
// next one, so a leftover count is not exported.
SheetRow exportRow(const Item& item, const QString& category, std::optional<double> wholesale,
                   const std::vector<ItemModifier>& addOns, const std::vector<ItemPricePreset>& entries) {
  return {item.name,
          item.code.value_or(QString()),
          category,
          exportMoney(item.price),
          moneyOrEmpty(wholesale),
          moneyOrEmpty(item.costPrice),
          item.unlimitedStock ? SheetCell(QString()) : SheetCell(exportQuantity(item.stockQty)),
          yesNo(item.unlimitedStock),
          quantityOrEmpty(item.lowStockThreshold),
          exportRate(item.taxPercent),
          item.hsnCode.value_or(QString()),
          yesNo(item.priceIncludesTax),
          item.sellUnit,
          nonZeroOrEmpty(exportRate(item.discountPercent)),
          nonZeroOrEmpty(exportMoney(item.discountAmount)),
          yesNo(item.isActive),
          addOnsText(addOns),
          presetsText(entries)};
}

}  // namespace

// Without items the result is the header row alone. The wholesale price is the one value not read
// in bulk: it is awaited item by item inside the loop.
Task<std::vector<SheetRow>> ItemBulkIO::exportRows(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                                   BulkProgress progress) {
  Task<std::vector<Category>> readingCategories = db.select(categories()).get();
  std::map<std::int64_t, QString> categoryNames;
  for (const Category& category : co_await std::move(readingCategories)) categoryNames[category.id] = category.name;

  Task<std::vector<Item>> readingItems =
      db.select(items()).orderBy({items().categoryId.asc(), items().sortOrder.asc()}).get();
  const std::vector<Item> allItems = co_await std::move(readingItems);

  // Switched-off add-ons stay out of the file. Ordering by id here carries over to each item's
  // list, as push_back keeps the order of the query.
  Task<std::vector<ItemModifier>> readingAddOns =
      db.select(itemModifiers()).where(itemModifiers().isActive.equals(true)).orderBy({itemModifiers().id.asc()}).get();
  std::map<std::int64_t, std::vector<ItemModifier>> addOnsByItem;
  for (ItemModifier& addOn : co_await std::move(readingAddOns)) addOnsByItem[addOn.itemId].push_back(std::move(addOn));

  // The id breaks ties between equal quantities, so repeated exports list presets in the same
  // order.
  Task<std::vector<ItemPricePreset>> readingPresets =
      db.select(itemPricePresets()).orderBy({itemPricePresets().quantity.asc(), itemPricePresets().id.asc()}).get();
  std::map<std::int64_t, std::vector<ItemPricePreset>> presetsByItem;
  for (ItemPricePreset& entry : co_await std::move(readingPresets)) {
    presetsByItem[entry.itemId].push_back(std::move(entry));
  }

  std::vector<SheetRow> rows{headerRow()};
  rows.reserve(allItems.size() + 1);
  for (std::size_t i = 0; i < allItems.size(); ++i) {
    const Item& item = allItems[i];
    std::optional<double> wholesalePrice;
    // The store may be null; the wholesale cells are then empty on every row.
    if (wholesale) wholesalePrice = co_await wholesale->wholesalePrice(item.id);
    const auto category = categoryNames.find(item.categoryId);
    // operator[] makes an empty list for an item without add-ons or presets, which becomes an
    // empty cell.
    rows.push_back(exportRow(item, category == categoryNames.end() ? QStringLiteral("Uncategorized") : category->second,
                             wholesalePrice, addOnsByItem[item.id], presetsByItem[item.id]));
    progress.step(i + 1, allItems.size());
  }
  co_return rows;
}

// Only the rendering runs in the background; the rows are moved into the closure, which owns them
// until the text is written.
Task<QString> ItemBulkIO::exportCsv(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                    BulkProgress progress) {
  std::vector<SheetRow> rows = co_await exportRows(std::move(db), std::move(wholesale), std::move(progress));
  co_return co_await runInBackground([rows = std::move(rows)] { return CsvText::write(rows); });
}

Task<QByteArray> ItemBulkIO::exportXlsx(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                        BulkProgress progress) {
  std::vector<SheetRow> rows = co_await exportRows(std::move(db), std::move(wholesale), std::move(progress));
  co_return co_await runInBackground([rows = std::move(rows)] { return rowsToXlsx(rows); });
}

// Both samples must fill every column in header order, with none as the blank cell. Codes and HSN
// numbers are strings so that their digits stay text, while W{80} makes a whole-number cell. The
// first sample shows unlimited stock and add-ons, the second counted stock, a wholesale price and
// presets.
std::vector<SheetRow> ItemBulkIO::templateRows() {
  using W = std::int64_t;
  const QString none;
  return {headerRow(),
          {QStringLiteral("Masala Dosa"), QStringLiteral("DOSA01"), QStringLiteral("Tiffin"), W{80}, none, W{35}, none,
           QStringLiteral("yes"), none, W{5}, QStringLiteral("996331"), QStringLiteral("no"), QStringLiteral("NOS"),
           none, none, QStringLiteral("yes"), QStringLiteral("Extra ghee:15|Cheese:25"), none},
          {QStringLiteral("Basmati Rice"), QStringLiteral("8901234567890"), QStringLiteral("Grocery"), W{140}, W{125},
           W{110}, W{50}, QStringLiteral("no"), W{10}, W{5}, QStringLiteral("1006"), QStringLiteral("yes"),
           QStringLiteral("KGS"), none, none, QStringLiteral("yes"), none, QStringLiteral("0.5=75|1=140|5=650")}};
}

QString ItemBulkIO::templateCsv() { return CsvText::write(templateRows()); }

QByteArray ItemBulkIO::templateXlsx() { return rowsToXlsx(templateRows()); }

QByteArray ItemBulkIO::rowsToXlsx(const std::vector<SheetRow>& rows) { return XlsxSheetWriter::write(rows, kSheetName); }

// Precise to the minute: 14:07 on 5 March 2024 gives "items_20240305_1407.xlsx", and a second
// export in that minute gets the same name.
QString ItemBulkIO::exportFileName(const QDateTime& localTime, bool xlsx) {
  return QStringLiteral("items_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmm")) +
         (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

}  // namespace morvado
