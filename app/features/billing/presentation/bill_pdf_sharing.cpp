/*
 * Offers a bill's PDF receipt in a sheet at the bottom of the window and runs the action picked
 * there. shareBillPdf() loads the bill and hands it to showBillPdfOptions(), which awaits the
 * choice from askForAction() and then runAction(), where the PDF is built and printed, saved or
 * shared. The host is held in a QPointer, because it can be destroyed during any co_await. An
 * exception from runAction() is logged and, if the host still exists, shown in a snack bar.
 */
#include "features/billing/presentation/bill_pdf_sharing.h"

#include "core/logging/error_text.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/services/platform_messenger.h"
#include "core/widgets/export_file_saver.h"
#include "features/billing/data/bill_repository.h"
#include "features/hardware/data/bill_receipt_pdf.h"
#include "features/hardware/data/pdf_document_actions.h"
#include "features/hardware/presentation/bill_pdf_options_sheet.h"
#include "core/widgets/device_snack_colors.h"
#include "core/widgets/modal_dialog.h"

#include <QPointer>

#include <algorithm>

namespace morvado {

namespace {

// A sheet from the bottom of the host's window, as wide as the window.
void placeAtBottom(QDialog* sheet, QWidget* host) {
  const QSize wanted = sheet->sizeHint();
  if (host == nullptr) {
    sheet->resize(wanted);
    return;
  }
  const QRect area = host->window()->geometry();
  // A sheet that wants more height than the window has is cut to the window's height, so it never
  // starts above the window.
  const int height = std::min(wanted.height(), area.height());
  // QRect::bottom() is top + height - 1, hence the + 1. For a window at y 100 and 600 high,
  // bottom() is 699, and a sheet 200 high starts at 500 and ends on row 699.
  sheet->setGeometry(area.x(), area.bottom() - height + 1, area.width(), height);
}

// The screen's sheet of an earlier bill, closed, is offered again: building one costs more than the rest of a
// pay press. A screen without one (or whose sheet is still open) gets a new one.
BillPdfOptionsSheet* sheetFor(QWidget* screen, const Bill& bill, const CurrencyFormatter& money,
                              const std::optional<QString>& reason) {
  if (screen != nullptr) {
    for (BillPdfOptionsSheet* kept : screen->findChildren<BillPdfOptionsSheet*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (kept->isVisible()) continue;
      kept->offer(bill, money, reason);
      return kept;
    }
  }
  return new BillPdfOptionsSheet(bill, money, reason, screen);
}

Task<std::optional<BillPdfAction>> askForAction(QPointer<QWidget> screen, Bill bill, CurrencyFormatter money,
                                                std::optional<QString> reason) {
  QPointer<BillPdfOptionsSheet> sheet = sheetFor(screen.data(), bill, money, reason);
  placeAtBottom(sheet, screen.data());
  co_await awaitDialog(sheet.data());
  // The sheet can be destroyed together with its screen while it is awaited; that counts as no
  // choice.
  if (!sheet) co_return std::nullopt;
  const std::optional<BillPdfAction> chosen = sheet->chosen();
  // Without a screen to keep it for, it goes.
  if (!screen) sheet->deleteLater();
  co_return chosen;
}

Task<void> runAction(QPointer<QWidget> screen, ProviderContainer& container, BillPdfAction action, Bill bill,
                     std::vector<BillItem> items) {
  // What is needed after the build is fetched first: the name before `bill` is moved away, the
  // services as shared pointers that this coroutine keeps alive itself.
  const QString fileName = billPdfFileName(bill);
  std::shared_ptr<PlatformMessenger> messenger = container.read(platformMessengerProvider);
  std::shared_ptr<ExportFileSaver> saver = container.read(exportFileSaverProvider);
  QByteArray pdf = co_await buildBillReceiptPdf(container, std::move(bill), std::move(items));
  switch (action) {
    case BillPdfAction::print:
      co_await printPdfDocument(std::move(messenger), std::move(pdf), fileName);
      co_return;
    case BillPdfAction::save:
      // Saving is the one action that takes the screen. If the screen closed during the build, the
      // save is dropped silently, while printing and sharing go on without it.
      if (!screen) co_return;
      co_await saver->saveBytes(std::move(pdf), screen, QStringLiteral("Save bill PDF"), fileName);
      co_return;
    case BillPdfAction::share:
      co_await sharePdfDocument(std::move(messenger), std::move(pdf), fileName);
      co_return;
  }
}

}  // namespace

Task<void> showBillPdfOptions(QWidget* host, ProviderContainer& container, Bill bill, std::vector<BillItem> items,
                              std::optional<QString> reason) {
  QPointer<QWidget> screen(host);
  // `bill` is copied into this call, not moved, because runAction() needs it after the choice.
  const std::optional<BillPdfAction> chosen =
      co_await askForAction(screen, bill, container.read(currencyFormatterProvider), std::move(reason));
  if (!chosen) co_return;
  std::exception_ptr failure;
  try {
    co_await runAction(screen, container, *chosen, std::move(bill), std::move(items));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const QString name = billPdfActionName(*chosen);
  // Logged before the screen is checked, so a failure after the screen has gone still leaves a
  // trace.
  AppLog::w(QStringLiteral("Bill PDF ") + name + QStringLiteral(" failed"), failure);
  if (!screen) co_return;
  showAppSnackBar(QStringLiteral("Could not ") + name + QStringLiteral(" the PDF: ") + errorText(failure),
                  kDeviceSnackRed, std::chrono::seconds(4));
}

Task<void> shareBillPdf(QWidget* host, ProviderContainer& container, std::int64_t billId,
                        std::optional<QString> reason) {
  QPointer<QWidget> screen(host);
  std::optional<BillWithItems> stored = co_await container.read(billRepositoryProvider)->getBillWithItems(billId);
  // A bill that is not found and a screen destroyed during the read both end here without a
  // message; a null host counts as a destroyed one.
  if (!stored || !screen) co_return;
  co_await showBillPdfOptions(screen.data(), container, std::move(stored->bill), std::move(stored->items),
                              std::move(reason));
}

}  // namespace morvado
