// ItemBulkIO: the items sheet in and out. Export and template rows go to CSV
// or XLSX; an import reads a file into a grid, plans it against the catalogue
// (nothing written) and applies the plan in one transaction, each row in a
// savepoint of its own so a row that fails leaves its item as it was.
//
//   SheetGrid grid = co_await ItemBulkIO::readGrid(bytes, fileName.toLower().endsWith(".xlsx"));
//   ItemImportPlan plan = co_await ItemBulkIO::plan(db, grid);
//   ItemImportResult done = co_await ItemBulkIO::apply(db, plan, {.updateExisting = true, .updateStock = true});
#pragma once

#include "core/database/database_executor.h"
#include "features/inventory/data/bulk_progress.h"
#include "features/inventory/data/item_import_plan.h"
#include "features/inventory/data/sheet_cell.h"
#include "features/inventory/data/sheet_grid.h"
#include "features/inventory/data/wholesale_price_store.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>

namespace morvado {

struct ItemApplyOptions {
  bool updateExisting = true;
  bool updateStock = true;
  std::shared_ptr<WholesalePriceStore> wholesale{};
  BulkProgress progress{};
};

class ItemBulkIO {
 public:
  ItemBulkIO() = delete;

  // The header row, then one row per item (every item, by category, then sort order).
  static Task<std::vector<SheetRow>> exportRows(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                                BulkProgress progress = {});
  static Task<QString> exportCsv(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                 BulkProgress progress = {});
  static Task<QByteArray> exportXlsx(DatabaseExecutor db, std::shared_ptr<WholesalePriceStore> wholesale,
                                     BulkProgress progress = {});
  static std::vector<SheetRow> templateRows();
  static QString templateCsv();
  static QByteArray templateXlsx();
  static QByteArray rowsToXlsx(const std::vector<SheetRow>& rows);
  // "items_20260315_0930.csv"
  static QString exportFileName(const QDateTime& localTime, bool xlsx);

  // The file's bytes, read off the UI thread; a file beyond SheetLimits::kMaxFileBytes
  // throws SheetTooLarge before any of it is read, one that cannot be read std::runtime_error.
  static Task<QByteArray> readFile(QString path);
  // Off the UI thread; an unreadable XLSX throws XlsxFormatError, CSV never fails.
  static Task<SheetGrid> readGrid(QByteArray bytes, bool isXlsx);
  static SheetGrid readGridNow(const QByteArray& bytes, bool isXlsx);

  // Reads the catalogue once and writes nothing; the rows are planned off the UI thread.
  static Task<ItemImportPlan> plan(DatabaseExecutor db, SheetGrid grid, BulkProgress progress = {});
  // Cancelled before the end, it writes nothing and throws BulkCancelled.
  static Task<ItemImportResult> apply(DatabaseExecutor db, ItemImportPlan plan, ItemApplyOptions options);
};

}  // namespace morvado
