/*
 * Collects the settings and data a stored bill needs for its receipt PDF, passes them to
 * PdfReceiptGenerator, and derives the bill's shown number and file name. buildBillReceiptPdf is a
 * plain function that reads the providers at once and starts buildReceiptPdf with the values, so
 * the waiting part does not touch the container. The file name is built from the shown number, so
 * the two agree except for replaced characters.
 */
#include "features/hardware/data/bill_receipt_pdf.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/print_preferences.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/settings/data/shop_profile_notifier.h"

namespace morvado {

namespace {

// Parameters are taken by value because they must outlast the caller while this coroutine waits.
Task<QByteArray> buildReceiptPdf(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
                                 ShopProfile profile, QString currencySymbol, Bill bill, std::vector<BillItem> items) {
  // Loading comes before the two settings below, which are read from the preferences object
  // without waiting.
  co_await preferences->load();
  const int paperWidthMm = paperWidthMmFromPrefs(*preferences);
  const bool totalOnly = currencySymbolTotalOnlyFromPrefs(*preferences);
  // The items and profile are still needed afterwards, so they are not moved here; the database
  // is, as this is its last use.
  PreparedReceiptPrint prepared = co_await prepareReceiptPrint(std::move(database), profile, items);
  // Must come before the call below, which moves the profile away.
  QStringList footerLines = resolveReceiptFooterLines(profile);
  co_return co_await PdfReceiptGenerator::generateReceipt({.bill = std::move(bill),
                                                           .items = std::move(items),
                                                           .profile = std::move(profile),
                                                           .categoryNameByItemId = std::move(prepared.categoryNameByItemId),
                                                           .currencySymbol = std::move(currencySymbol),
                                                           .format = std::move(prepared.format),
                                                           .paperWidthMm = paperWidthMm,
                                                           .footerLines = std::move(footerLines),
                                                           .currencySymbolTotalOnly = totalOnly});
}

// A blank invoice number counts as none, so the bill falls back to its other numbers. A filled one
// is returned untrimmed.
std::optional<QString> invoiceNumberOf(const Bill& bill) {
  if (!bill.invoiceNo || bill.invoiceNo->trimmed().isEmpty()) return std::nullopt;
  return bill.invoiceNo;
}

}  // namespace

Task<QByteArray> buildBillReceiptPdf(ProviderContainer& container, Bill bill, std::vector<BillItem> items) {
  return buildReceiptPdf(container.read(appDatabaseProvider), container.read(preferencesProvider),
                         container.read(shopProfileProvider), container.read(currencyProvider), std::move(bill),
                         std::move(items));
}

QString billDisplayNumber(const Bill& bill) {
  if (const std::optional<QString> invoice = invoiceNumberOf(bill)) return *invoice;
  return QString::number(bill.billNumber.value_or(bill.id));
}

QString billPdfFileName(const Bill& bill) {
  QString number = billDisplayNumber(bill);
  // "INV/24-25/0007" turns into "INV-24-25-0007", so a slash cannot be taken for a folder.
  // Different numbers can end up with the same name, as "A/1" and "A-1" do.
  for (QChar& character : number) {
    const char16_t code = character.unicode();
    const bool kept = (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') ||
                      (code >= u'0' && code <= u'9') || code == u'_' || code == u'-';
    if (!kept) character = QLatin1Char('-');
  }
  return QStringLiteral("Bill_") + number + QStringLiteral(".pdf");
}

}  // namespace morvado
