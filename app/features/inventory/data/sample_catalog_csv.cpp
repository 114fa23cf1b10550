/*
 * Writes a catalogue as CSV and imports such a CSV into the database. The import goes over the
 * rows twice: the first pass finds codes that occur more than once, the second parses each row and
 * writes it in a transaction of its own, so a bad row does not stop the others. Both passes fill
 * one report, which importSummaryLines turns into text. Cells are found by position; the header
 * only tells whether there is a wholesale column.
 */
#include "features/inventory/data/sample_catalog_csv.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/logging/app_log.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/sheet_number.h"

#include <QRegularExpression>

#include <set>

namespace morvado {

namespace {

using tables::categories;
using tables::items;

// One data row after parsing. A number that is missing or unreadable becomes 0, except wholesale,
// which stays none so that it can be told from a real price.
struct SampleRow {
  QString name, code, category;
  double price = 0, stock = 0, tax = 0;
  std::optional<double> wholesale;
  bool unlimited = false;
  QString sellUnit;
};

bool isUnlimitedText(const QString& text) {
  const QString flag = text.trimmed().toLower();
  return flag == u"yes" || flag == u"true" || flag == u"1" || flag == u"unlimited";
}

// A cell's number; text that is not one gives none.
std::optional<double> sampleNumber(const QString& cell, SheetNumberKind kind) {
  const SheetNumberRead read = readSheetNumber(cell, SheetCellKind::text, kind, false);
  if (!read.scaled) return std::nullopt;
  // The reader gives a scaled whole number: thousandths for a quantity, hundredths for money and
  // percent. So 1250 is 1.25 as a quantity and 12.5 as money.
  return static_cast<double>(*read.scaled) / (kind == SheetNumberKind::quantity ? 1000 : 100);
}

// Needs at least four cells, which importCsv checks: the first four are read directly, the later
// ones through at, which gives none past the end of a short row. Without a wholesale column
// everything after the price sits one place further left, which shift allows for: stock is cell 5
// with the column and cell 4 without.
SampleRow rowOf(const std::vector<QString>& cells, bool hasWholesale) {
  const auto at = [&](std::size_t i) -> std::optional<QString> {
    if (i < cells.size()) return cells[i];
    return std::nullopt;
  };
  const auto number = [](const std::optional<QString>& cell, SheetNumberKind kind = SheetNumberKind::quantity) {
    return sampleNumber(cell.value_or(QString()), kind).value_or(0);
  };
  const std::size_t shift = hasWholesale ? 1 : 0;
  SampleRow row;
  row.name = cells[0].trimmed();
  row.code = cells[1].trimmed();
  row.category = cells[2].trimmed();
  row.price = number(cells[3], SheetNumberKind::money);
  if (hasWholesale) row.wholesale = at(4) ? sampleNumber(*at(4), SheetNumberKind::money) : std::nullopt;
  row.stock = number(at(4 + shift));
  const std::optional<QString> unlimited = at(5 + shift);
  row.unlimited = unlimited && isUnlimitedText(*unlimited);
  if (const std::optional<QString> tax = at(6 + shift)) {
    row.tax = number(tax, SheetNumberKind::percent);
  } else if (unlimited && !row.unlimited) {
    // Reached only when the row ends before the tax cell; a blank tax cell still counts as present
    // and is handled above. The cell in the place of the flag is then read as a rate, unless it
    // says yes.
    row.tax = number(unlimited, SheetNumberKind::percent);  // the short layout Name, Code, Category, Price, Stock, Tax
  }
  const SellUnit unit = sellUnitFromStorage(at(7 + shift).value_or(QString()));
  // Stores the code of the unit that was recognised, not the text of the cell.
  row.sellUnit = QString::fromUtf8(unit.code.data(), static_cast<qsizetype>(unit.code.size()));
  return row;
}

enum class SampleRowOutcome { imported, keptUsersItem };

// Finds or creates the category, then inserts the item or updates the one with the same code. It
// runs inside the caller's transaction, so a throw undoes all the row did, a newly created
// category included.
Task<SampleRowOutcome> writeRow(Transaction tx, SampleRow row) {
  Task<std::vector<Category>> findingCategory = tx.select(categories()).where(categories().name.equals(row.category)).get();
  const std::vector<Category> foundCategories = co_await std::move(findingCategory);
  // Picking one of several would be a guess, so the row fails and importCsv counts it.
  if (foundCategories.size() > 1) throw std::runtime_error("Two categories have this name");
  std::int64_t categoryId = 0;
  if (foundCategories.empty()) {
    Task<std::int64_t> inserting = tx.insert(categories(), CategoriesCompanion::insert(row.category));
    categoryId = co_await std::move(inserting);
  } else {
    categoryId = foundCategories.front().id;
  }

  Task<std::vector<Item>> findingItem = tx.select(items()).where(items().code.equals(row.code)).get();
  const std::vector<Item> found = co_await std::move(findingItem);
  if (found.size() > 1) throw std::runtime_error("Two items have this code");
  if (found.empty()) {
    const ItemsCompanion record =
        ItemsCompanion::insert(row.name, categoryId, row.price,
                               {.code = std::optional<QString>(row.code), .taxPercent = row.tax, .stockQty = row.stock,
                                .unlimitedStock = row.unlimited, .sellUnit = row.sellUnit});
    Task<std::int64_t> inserting = tx.insert(items(), record);
    co_await std::move(inserting);
    co_return SampleRowOutcome::imported;
  }
  const Item& item = found.front();
  // A sample row never silently takes over an item the shop named otherwise.
  if (item.name.trimmed().toLower() != row.name.toLower()) co_return SampleRowOutcome::keptUsersItem;
  // The code is left out of the changes, since it is what the item was found by.
  const ItemsCompanion changes{.name = row.name, .categoryId = categoryId, .price = row.price, .taxPercent = row.tax,
                               .stockQty = row.stock, .unlimitedStock = row.unlimited, .sellUnit = row.sellUnit};
  Task<int> updating = tx.update(items(), changes, items().id.equals(item.id));
  co_await std::move(updating);
  co_return SampleRowOutcome::imported;
}

// writeRow reports only an outcome, so the id is looked up by code once its transaction is done.
Task<std::int64_t> itemIdOfCode(DatabaseExecutor db, QString code) {
  Task<Item> reading = db.select(items()).where(items().code.equals(code)).getSingle();
  const Item item = co_await std::move(reading);
  co_return item.id;
}

}  // namespace

QString catalogToCsv(const std::vector<SeedCategorySpec>& catalogue) {
  // The columns must stand in the order rowOf reads them. The wholesale cells are left empty, but
  // their header has to stay: it is what makes the import look for stock one place further on.
  std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"),
                              QStringLiteral("RetailPrice"), QStringLiteral("WholesalePrice"), QStringLiteral("Stock"),
                              QStringLiteral("Unlimited"), QStringLiteral("Tax%"), QStringLiteral("SellUnit")}};
  for (const SeedCategorySpec& category : catalogue) {
    for (const SeedItemSpec& item : category.items) {
      rows.push_back({item.name, item.code, category.name, item.price, QString(), item.stock, QStringLiteral("no"),
                      item.taxPercent, item.unit});
    }
  }
  return CsvText::write(rows);
}

QString sampleCsvFileName(BusinessType type) { return businessTypeName(type) + QStringLiteral("_inventory_sample.csv"); }

Task<SampleCsvImport> SampleCatalogImporter::importCsv(DatabaseExecutor db, QString text,
                                                      std::shared_ptr<WholesalePriceStore> wholesale) {
  const SheetGrid grid = CsvText::read(text);
  if (grid.rows.size() < 2) throw SampleCsvError("CSV file seems empty or invalid");
  bool hasWholesale = false;
  for (const QStringView cell : grid.rows.front().cells) {
    const QString header = cell.toString().toLower().remove(u'%');
    if (header == u"wholesaleprice" || header == u"wholesale") hasWholesale = true;
  }

  SampleCsvImport done;
  std::set<QString> repeated;
  // Goes through the whole sheet before anything is written, because the first row of a repeated
  // code is to be skipped as well as the later ones. Codes A, B, A skip both A rows:
  // duplicateCodes is 1 and duplicateRows is 2.
  for (std::size_t i = 1; i < grid.rows.size(); ++i) {
    if (grid.rows[i].cells.size() < 4) continue;
    const QString code = grid.rows[i].cells[1].toString();
    if (code.isEmpty()) {
      ++done.report.emptyCodes;
    } else if (done.distinctCodes.contains(code)) {
      repeated.insert(code);
    } else {
      done.distinctCodes << code;
    }
  }
  done.report.duplicateCodes = static_cast<int>(repeated.size());

  InventoryImportReport& report = done.report;
  for (std::size_t i = 1; i < grid.rows.size(); ++i) {
    std::vector<QString> cells;
    for (const QStringView cell : grid.rows[i].cells) cells.push_back(cell.toString());
    // Short rows are passed over without being counted, as in the first pass; rowOf relies on this
    // check.
    if (cells.size() < 4) continue;
    const SampleRow row = rowOf(cells, hasWholesale);
    if (row.name.isEmpty() || row.category.isEmpty() || row.code.isEmpty()) {
      // A row with an empty code is counted here as well as in emptyCodes.
      ++report.failedOrSkipped;
      continue;
    }
    if (repeated.contains(row.code)) {
      ++report.duplicateRows;
      ++report.failedOrSkipped;
      continue;
    }
    try {
      Task<SampleRowOutcome> writing = db.transaction([row](Transaction tx) { return writeRow(std::move(tx), row); });
      if (co_await std::move(writing) == SampleRowOutcome::keptUsersItem) {
        ++report.nameChanges;
        ++report.failedOrSkipped;
        continue;
      }
      if (wholesale) {
        const std::int64_t itemId = co_await itemIdOfCode(db, row.code);
        // A price that is absent, unreadable or not above 0 goes to the store as none, so the
        // store is called for every row that was written.
        co_await wholesale->setWholesalePrice(itemId, row.wholesale && *row.wholesale > 0 ? row.wholesale : std::nullopt);
      }
      ++report.imported;
    } catch (const std::exception& error) {
      // The header is row 0, so the first data row is logged as row 1.
      AppLog::w(QStringLiteral("Row %1 import error").arg(i), error);
      ++report.failedOrSkipped;
    }
  }
  co_return done;
}

QStringList importSummaryLines(const InventoryImportReport& report, const QStringList& distinctCodes) {
  // Judges by shape alone: 12345678 counts as a barcode, while 1234567 and TEA-1 are other SKUs.
  // No check digit is tested.
  static const QRegularExpression barcodeLike(QStringLiteral("^\\d{8,14}$"));
  const auto barcodes = std::count_if(distinctCodes.begin(), distinctCodes.end(),
                                      [](const QString& code) { return barcodeLike.match(code).hasMatch(); });
  QStringList lines{QStringLiteral("Imported %1 items.").arg(report.imported)};
  // This number already takes in the empty codes, duplicate rows and name changes listed below, so
  // the lines are not meant to be added up.
  if (report.failedOrSkipped > 0) lines << QStringLiteral("Failed / skipped: %1.").arg(report.failedOrSkipped);
  if (report.emptyCodes > 0) lines << QStringLiteral("Empty codes skipped: %1.").arg(report.emptyCodes);
  if (report.duplicateCodes > 0) {
    lines << QStringLiteral("Duplicate codes in file: %1 (%2 rows skipped).").arg(report.duplicateCodes).arg(report.duplicateRows);
  }
  if (report.nameChanges > 0) {
    lines << QStringLiteral("Code matched existing item with different name: %1 (kept as it was).").arg(report.nameChanges);
  }
  lines << QStringLiteral("Codes: %1 barcode-like (8\u201314 digits), %2 other SKUs.")
               .arg(barcodes)
               .arg(distinctCodes.size() - barcodes);
  return lines;
}

}  // namespace morvado
