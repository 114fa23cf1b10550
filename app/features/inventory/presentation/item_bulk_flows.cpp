/*
 * Runs the bulk import and export of items from the file dialog to the closing message. An import
 * goes through choosing a file, reading it into a plan, a preview and applying the plan; an export
 * builds its content and passes it to the file saver. The screen may disappear during any wait, so
 * it is held by QPointer and tested again before further use. Cancelling a progress dialog arrives
 * as BulkCancelled and ends the flow without a message.
 */
#include "features/inventory/presentation/item_bulk_flows.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/utils/completer.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/file_dialog.h"
#include "features/inventory/data/item_price_tier_service.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/price_tier_wholesale_store.h"
#include "features/inventory/presentation/bulk_progress_dialog.h"
#include "features/inventory/presentation/item_import_preview_dialog.h"

#include <QFileInfo>

#include <functional>

namespace morvado {

namespace {

const QColor kGreen(0x38, 0xA1, 0x69);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kRed(0xE5, 0x3E, 0x3E);

// Gives the chosen path, or an empty string when the dialog is cancelled, destroyed or returns
// anything but one file.
Task<QString> askItemsFile(QPointer<QWidget> screen) {
  auto* dialog = new FileDialog(screen, QStringLiteral("Select items file (Excel or CSV)"), QString(),
                                QStringLiteral("Items files (*.xlsx *.csv)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Completer<QString> chosen;
  // Has to complete before the finished handler below, which also fires for an accepted dialog and
  // brings an empty path. The first completion is the one meant to count.
  QObject::connect(dialog, &QFileDialog::filesSelected, [chosen](const QStringList& paths) {
    chosen.complete(paths.size() == 1 ? paths.front() : QString());
  });
  QObject::connect(dialog, &QDialog::finished, [chosen] { chosen.complete(QString()); });
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(QString()); });
  dialog->open();
  Task<QString> answer = chosen.task();
  co_return co_await std::move(answer);
}

std::shared_ptr<WholesalePriceStore> wholesaleStoreOf(ProviderContainer& container) {
  return std::make_shared<PriceTierWholesaleStore>(container.read(itemPriceTierServiceProvider));
}

// Takes the database as a shared pointer by value, so it stays alive across the waits. Only the
// planning step is given the progress.
Task<ItemImportPlan> readAndPlan(std::shared_ptr<AppDatabase> db, QString path, BulkProgress progress) {
  QByteArray bytes = co_await ItemBulkIO::readFile(path);
  // The ending alone decides, in any case: "Prices.XLSX" is read as a workbook, every other name
  // as CSV.
  const bool isXlsx = QFileInfo(path).fileName().toLower().endsWith(QStringLiteral(".xlsx"));
  SheetGrid grid = co_await ItemBulkIO::readGrid(std::move(bytes), isXlsx);
  co_return co_await ItemBulkIO::plan(*db, std::move(grid), std::move(progress));
}

// The export's content built under a progress dialog; none when cancelled, so nothing is saved.
template <typename Content>
Task<std::optional<Content>> withExportProgress(QPointer<QWidget> screen,
                                                std::function<Task<Content>(BulkProgress)> build) {
  // Held by QPointer because the dialog is a child of the screen and may be deleted with it while
  // the content is built.
  QPointer<BulkProgressDialog> waiting = new BulkProgressDialog(QStringLiteral("Exporting items…"), screen);
  std::optional<Content> content;
  try {
    content = co_await build(waiting->progress());
  } catch (const BulkCancelled&) {
    content.reset();
  } catch (...) {
    if (waiting) waiting->finish();
    // Only cancelling is turned into an empty result. Other errors go on to runItemBulkExport(),
    // which logs and shows them, but the progress dialog must be closed first.
    throw;
  }
  if (waiting) waiting->finish();
  co_return content;
}

}  // namespace

// Failed and skipped rows are mentioned only when there are some: 3 created, 2 updated, 0 failed
// and 1 skipped give "Imported: 3 new, 2 updated, 1 rows skipped".
QString importOutcomeText(const ItemImportResult& result, int skippedRows) {
  QString text = QStringLiteral("Imported: %1 new, %2 updated").arg(result.created).arg(result.updated);
  if (result.failed > 0) text += QStringLiteral(", %1 failed").arg(result.failed);
  if (skippedRows > 0) text += QStringLiteral(", %1 rows skipped").arg(skippedRows);
  return text;
}

// The plan is complete before the preview opens, and nothing is applied until the user confirms
// there. Closing the file dialog or the preview ends the flow silently.
Task<void> runItemBulkImport(QPointer<QWidget> screen, ProviderContainer* container) {
  const QString path = co_await askItemsFile(screen);
  if (path.isEmpty() || !screen) co_return;
  const QString fileName = QFileInfo(path).fileName();
  auto db = container->read(appDatabaseProvider);
  std::optional<ItemImportPlan> plan;
  QPointer<BulkProgressDialog> reading = new BulkProgressDialog(QStringLiteral("Reading ") + fileName, screen);
  try {
    plan = co_await readAndPlan(db, path, reading->progress());
    if (reading) reading->finish();
  } catch (const BulkCancelled&) {
    if (reading) reading->finish();
    co_return;
  } catch (...) {
    if (reading) reading->finish();
    AppLog::w(QStringLiteral("Bulk import read failed"), std::current_exception(), StackTrace::current());
    if (screen) {
      showAppSnackBar(QStringLiteral("Could not read ") + fileName + QStringLiteral(": ") +
                          errorText(std::current_exception()),
                      kRed);
    }
    co_return;
  }
  if (!screen) co_return;
  const std::optional<ItemImportChoice> choice = co_await ItemImportPreviewDialog::ask(screen, fileName, *plan);
  if (!choice || !screen) co_return;
  // Counted before the plan is moved into apply(); afterwards its error list can't be relied on.
  const int skipped = static_cast<int>(plan->errors.size());
  QPointer<BulkProgressDialog> applying = new BulkProgressDialog(QStringLiteral("Importing items…"), screen);
  std::optional<ItemImportResult> result;
  try {
    result = co_await ItemBulkIO::apply(*db, std::move(*plan),
                                        {.updateExisting = choice->updateExisting,
                                         .updateStock = choice->updateStock,
                                         .wholesale = wholesaleStoreOf(*container),
                                         .progress = applying->progress()});
  } catch (const BulkCancelled&) {
    // Cancelled before the commit: nothing was written.
  }
  if (applying) applying->finish();
  // No result means the user cancelled, so there is nothing to report.
  if (!result) co_return;
  // Only rows that failed while applying turn the message orange. Skipped rows are named in the
  // text but leave it green.
  if (screen) showAppSnackBar(importOutcomeText(*result, skipped), result->failed == 0 ? kGreen : kOrange);
}

Task<void> runItemBulkExport(QPointer<QWidget> screen, ProviderContainer* container, ItemExportFormat format) {
  auto db = container->read(appDatabaseProvider);
  auto saver = container->read(exportFileSaverProvider);
  // Local time, taken before the content is built, so the file name tells when the export began:
  // one started at 14:05 ends in "_1405".
  const QString time = container->read(clockProvider)->now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmm"));
  try {
    switch (format) {
      case ItemExportFormat::excel: {
        // The lambda refers to this coroutine's locals, which stay valid because the coroutine is
        // suspended here until the content is ready.
        std::optional<QByteArray> bytes = co_await withExportProgress<QByteArray>(screen, [&](BulkProgress progress) {
          return ItemBulkIO::exportXlsx(*db, wholesaleStoreOf(*container), std::move(progress));
        });
        // Empty bytes mean a cancelled export; without the screen there is no parent for the save
        // dialog.
        if (!bytes || !screen) co_return;
        co_await saver->saveBytes(std::move(*bytes), screen, QStringLiteral("Export items (Excel)"),
                                  QStringLiteral("items_") + time + QStringLiteral(".xlsx"));
        break;
      }
      case ItemExportFormat::csv: {
        std::optional<QString> text = co_await withExportProgress<QString>(screen, [&](BulkProgress progress) {
          return ItemBulkIO::exportCsv(*db, wholesaleStoreOf(*container), std::move(progress));
        });
        if (!text || !screen) co_return;
        co_await saver->saveText(std::move(*text), screen, QStringLiteral("Export items (CSV)"),
                                 QStringLiteral("items_") + time + QStringLiteral(".csv"));
        break;
      }
      // The templates need neither the database nor a progress dialog, and their file names carry
      // no time.
      case ItemExportFormat::templateExcel:
        co_await saver->saveBytes(ItemBulkIO::templateXlsx(), screen, QStringLiteral("Save import template"),
                                  QStringLiteral("morvado_items_template.xlsx"));
        break;
      case ItemExportFormat::templateCsv:
        co_await saver->saveText(ItemBulkIO::templateCsv(), screen, QStringLiteral("Save import template"),
                                 QStringLiteral("morvado_items_template.csv"));
        break;
    }
  } catch (...) {
    AppLog::w(QStringLiteral("Item export failed"), std::current_exception(), StackTrace::current());
    // With the screen gone the failure is only logged.
    if (screen) showAppSnackBar(QStringLiteral("Export failed: ") + errorText(std::current_exception()), kRed);
  }
}

}  // namespace morvado
