/*
 * Builds the sales CSV, then hands it to the file saver under a name made from the clock's time.
 * An exception from either step ends here: it is logged and, if the widget still exists, shown in
 * a red snack bar.
 */
#include "features/reports/presentation/sales_report_export.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/device_snack_colors.h"
#include "features/reports/data/sales_report_csv.h"

#include <chrono>

namespace morvado {

Task<void> exportSalesReport(QPointer<QWidget> context, ProviderContainer* container) {
  std::exception_ptr failure;
  try {
    const QString csv = co_await salesReportCsv(container->read(appDatabaseProvider));
    co_await container->read(exportFileSaverProvider)
        ->saveText(csv, context, QStringLiteral("Export Sales Report CSV"),
                   salesReportFileName(container->read(clockProvider)->now()),
                   QStringLiteral("Sales report saved to "));
  } catch (...) {
    failure = std::current_exception();
    AppLog::w(QStringLiteral("Sales export failed"), failure);
  }
  // The widget may have been destroyed during the awaits. The QPointer is null then, and the
  // failure is only logged.
  if (failure && context) {
    showAppSnackBar(QStringLiteral("Export failed: ") + errorText(failure), kDeviceSnackRed, std::chrono::seconds(4));
  }
}

}  // namespace morvado
