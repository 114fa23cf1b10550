/*
 * Looks up the id of the newest live bill and hands it to reprintBill(). A failed lookup and a
 * lookup that finds no bill end in different messages.
 */
#include "features/billing/presentation/print_last_bill.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "features/billing/data/latest_bill.h"
#include "core/widgets/device_snack_colors.h"
#include "features/billing/presentation/bill_reprint.h"

#include <QPointer>

namespace morvado {

Task<void> printLastBill(QWidget* host, ProviderContainer& container) {
  // The host can be destroyed while the lookup is awaited; the pointer then turns null, and the
  // messages below are skipped.
  QPointer<QWidget> screen(host);
  std::optional<std::int64_t> billId;
  QString failure;
  try {
    billId = co_await latestLiveBillId(container.read(appDatabaseProvider));
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Error reading the last bill"), error);
    failure = QString::fromUtf8(error.what());
  }
  if (!failure.isEmpty()) {
    // Not "no bills": the bills could not be read.
    if (screen) showAppSnackBar(QStringLiteral("Print failed: Exception: ") + failure, kDeviceSnackRed, std::chrono::seconds(3));
    co_return;
  }
  if (billId) {
    co_await reprintBill(screen.data(), container, *billId);
    co_return;
  }
  if (screen) showAppSnackBar(QStringLiteral("No bills to print yet."), QColor(), std::chrono::seconds(4));
}

}  // namespace morvado
