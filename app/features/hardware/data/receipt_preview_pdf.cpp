/*
 * Builds the roll PDF of a bill from the register's current settings. The settings are gathered
 * into a job first; a coroutine then adds the format and categories, which may need the database,
 * and hands the finished job to the generator.
 */
#include "features/hardware/data/receipt_preview_pdf.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/shop_profile_notifier.h"

namespace morvado {

namespace {

Task<QByteArray> preparedReceiptPdf(std::shared_ptr<AppDatabase> db, PdfReceiptJob job) {
  // The profile and items are copied, not moved, because the generator still needs them in the job
  // afterwards.
  PreparedReceiptPrint prepared = co_await prepareReceiptPrint(std::move(db), job.profile, job.items);
  job.categoryNameByItemId = std::move(prepared.categoryNameByItemId);
  job.format = std::move(prepared.format);
  co_return co_await PdfReceiptGenerator::generateReceipt(std::move(job));
}

}  // namespace

// Not a coroutine itself: the container is read before the task is returned, and the task holds
// its own copies, so it does not use the container reference later.
Task<QByteArray> buildReceiptPdf(ProviderContainer& container, Bill bill, std::vector<BillItem> items) {
  const ShopProfile profile = container.read(shopProfileProvider);
  PdfReceiptJob job{.bill = std::move(bill),
                    .items = std::move(items),
                    .profile = profile,
                    .currencySymbol = container.read(currencyProvider),
                    .paperWidthMm = container.read(paperWidthProvider),
                    .footerLines = resolveReceiptFooterLines(profile),
                    .currencySymbolTotalOnly = container.read(currencySymbolTotalOnlyProvider)};
  return preparedReceiptPdf(container.read(appDatabaseProvider), std::move(job));
}

}  // namespace morvado
