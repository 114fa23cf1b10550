/*
 * Runs the database backup and the sales CSV export as coroutines that settings widgets can spawn.
 * Both take their services from the container and hold the calling widget by QPointer, checking it
 * again after waiting, before they show a message. Errors are caught and logged here, so a caller
 * needs no handling of its own.
 */
#include "features/settings/presentation/backup_actions.h"

#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/services/backup/database_backup.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/save_file_dialog.h"
#include "features/hardware/presentation/device_snack_colors.h"
#include "features/reports/data/sales_report_csv.h"

#include <QDir>

#include <chrono>

namespace morvado {

namespace {

constexpr auto kMessageTime = std::chrono::seconds(4);

}  // namespace

Task<void> backUpDatabaseToChosenFile(QPointer<QWidget> context, ProviderContainer* container) {
  const QDateTime now = container->read(clockProvider)->now();
  const QString chosen = co_await container->read(saveFileDialogProvider)
                             ->askSavePath(context, QStringLiteral("Save backup"), backupFileName(now),
                                           QStringLiteral("sqlite"));
  // An empty path ends the action without a message, as does a widget that disappeared while the
  // dialog was open.
  if (chosen.isEmpty() || !context) co_return;
  // The adjusted path serves both the copy and the final message, so the user reads the name
  // really written.
  const QString target = ExportFileSaver::withExtension(chosen, QStringLiteral("sqlite"));
  showAppSnackBar(QStringLiteral("⬇ Creating full backup…"), QColor(0x32, 0x32, 0x32), kMessageTime);
  std::exception_ptr failure;
  try {
    co_await backupDatabase(container->read(appDatabaseProvider), target);
  } catch (...) {
    failure = std::current_exception();
    // Logged before the widget check below, so a failure is recorded even when nobody is left to
    // see it.
    AppLog::w(QStringLiteral("Backup failed"), failure);
  }
  if (!context) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Backup failed: ") + errorText(failure), kDeviceSnackRed, kMessageTime);
  } else {
    showAppSnackBar(QStringLiteral("✓ Backup saved to ") + QDir::toNativeSeparators(target), kSnackBarGreen,
                    kMessageTime);
  }
}

Task<void> exportSalesReport(QPointer<QWidget> context, ProviderContainer* container) {
  std::exception_ptr failure;
  try {
    // The whole text is built first; if that fails, the saver is never called.
    const QString csv = co_await salesReportCsv(container->read(appDatabaseProvider));
    co_await container->read(exportFileSaverProvider)
        ->saveText(csv, context, QStringLiteral("Export Sales Report CSV"),
                   salesReportFileName(container->read(clockProvider)->now()));
  } catch (...) {
    failure = std::current_exception();
    AppLog::w(QStringLiteral("Sales export failed"), failure);
  }
  // Success shows nothing from here; only a failure is reported.
  if (failure && context) showAppSnackBar(QStringLiteral("Export failed: ") + errorText(failure), kDeviceSnackRed, kMessageTime);
}

}  // namespace morvado
