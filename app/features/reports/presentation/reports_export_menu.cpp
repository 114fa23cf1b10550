/*
 * Shows the export menu and carries out its entries. The menu is filled from a table of keys, and
 * choose() turns a key into a dialog or a spawned task that reads the data, builds the file in
 * memory and hands it to the saver. The tasks never touch the button: they hold their own copy of
 * the range, a raw pointer to the container, which must outlive them, and a QPointer to the
 * screen. That pointer is tested again after the awaits, since the screen can be destroyed during
 * any of them.
 */
#include "features/reports/presentation/reports_export_menu.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/bill_repository.h"
#include "features/hardware/data/a4_invoice_pdf.h"
#include "core/widgets/modal_dialog.h"
#include "features/reports/data/daily_sales_csv.h"
#include "features/reports/data/gst_hsn_export.h"
#include "features/reports/data/z_report_data.h"
#include "features/reports/presentation/bill_pdf_picker_dialog.h"
#include "features/reports/presentation/compact_outlined_button.h"
#include "features/reports/presentation/custom_report_export_dialog.h"
#include "features/reports/presentation/z_report_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QAction>
#include <QMenu>

#include <chrono>

namespace morvado {

namespace {

// The menu opens this far below the button's top.
constexpr int kExportMenuDrop = 36;
constexpr std::chrono::seconds kNoBillsMessageTime{4};

// One menu line. The strings are literals, so the table can be constexpr and the pointers stay
// valid for the whole run.
struct ExportMenuEntry {
  // The key choose() compares against, and also the action's object name. A new entry needs a
  // branch there, or choosing it does nothing.
  const char* value;
  const char* label;
  const char* icon;
};

// A null value is the divider.
constexpr ExportMenuEntry kExportMenuEntries[] = {
    {"custom", "Custom export\u2026", "tune"},
    {nullptr, nullptr, nullptr},
    {"gst", "GST / HSN CSV", "description"},
    {"gst_xlsx", "GST / HSN Excel (.xlsx)", "table_view"},
    {"z", "Z-report (register)", "point_of_sale"},
    {"pdf", "Bill PDF\u2026", "picture_as_pdf"},
    {nullptr, nullptr, nullptr},
    {"gst_pack", "Download GST pack (CSV + Excel)", "folder_zip"},
    {"sales_csv", "Daily sales CSV", "show_chart"},
};

void showExportFailure(const QString& prefix, std::exception_ptr failure) {
  showAppSnackBar(prefix + errorText(failure), kSnackBarError);
}

// Lets the text builders go through buildAndSave(), which takes bytes. The task is taken by value
// so that the coroutine owns it while it waits.
Task<QByteArray> utf8Of(Task<QString> building) {
  const QString text = co_await std::move(building);
  co_return text.toUtf8();
}

// Builds one file and saves it; a failure of either is shown with the prefix. Nothing is saved once the screen went.
Task<void> buildAndSave(QPointer<QWidget> host, ProviderContainer* container, Task<QByteArray> building,
                        QString dialogTitle, QString fileName, QString failurePrefix) {
  // Kept outside the handler, so that the message is shown after the try block for a failed build
  // and a failed save alike.
  std::exception_ptr failure;
  try {
    QByteArray bytes = co_await std::move(building);
    // Building may take a while; with the screen gone there is nothing to open the save dialog
    // over.
    if (!host) co_return;
    co_await container->read(exportFileSaverProvider)->saveBytes(std::move(bytes), host, dialogTitle, fileName);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (host) showExportFailure(failurePrefix, failure);
}

}  // namespace

ReportsExportMenu::ReportsExportMenu(ProviderContainer& container, QWidget* host, std::function<ReportRange()> range,
                                     const ReportPalette& palette, bool dark, QWidget* parent)
    : QPushButton(QStringLiteral("Download"), parent), container_(container), host_(host), range_(std::move(range)) {
  setObjectName(QStringLiteral("reportsDownload"));
  setToolTip(QStringLiteral("Export & tools"));
  setAutoDefault(false);
  setProperty("compactIcon", QStringLiteral("download"));
  styleCompactOutlined(this, palette, dark);
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("reportsExportMenu"));
  for (const ExportMenuEntry& entry : kExportMenuEntries) {
    if (!entry.value) {
      menu_->addSeparator();
      continue;
    }
    // Labels are read as UTF-8 because some hold an ellipsis; keys and icon names are plain ASCII.
    QAction* action = menu_->addAction(materialIcon(QString::fromLatin1(entry.icon), 18, IconStyle::outlined,
                                                    palette.text),
                                       QString::fromUtf8(entry.label));
    const QString value = QString::fromLatin1(entry.value);
    action->setObjectName(value);
    // The key is captured by value, as the local string ends with this turn of the loop while the
    // action lives on.
    connect(action, &QAction::triggered, this, [this, value] { choose(value); });
  }
  connect(this, &QPushButton::clicked, this, [this] { openMenu(); });
}

// popup() returns at once; the choice arrives later through the action's triggered signal.
void ReportsExportMenu::openMenu() { menu_->popup(mapToGlobal(QPoint(0, kExportMenuDrop))); }

void ReportsExportMenu::choose(const QString& value) {
  // The days shown in the header, read once when the entry is chosen.
  const ReportRange range = range_();
  // The tasks get the container itself rather than this button, which may be destroyed before they
  // finish.
  ProviderContainer* container = &container_;
  if (value == QStringLiteral("custom")) {
    // Opened directly and not as a task, so the host is tested here.
    if (host_) showCustomReportExportDialog(host_, container_, range);
  } else if (value == QStringLiteral("gst")) {
    spawn(exportGstCsv(host_, container, range));
  } else if (value == QStringLiteral("gst_xlsx")) {
    spawn(exportGstXlsx(host_, container, range));
  } else if (value == QStringLiteral("z")) {
    spawn(showZReport(host_, container, range));
  } else if (value == QStringLiteral("pdf")) {
    // The range is not passed on: the picker offers bills whatever days the header shows.
    spawn(pickBillAndSavePdf(host_, container));
  } else if (value == QStringLiteral("gst_pack")) {
    spawn(exportGstPack(host_, container, range));
  } else if (value == QStringLiteral("sales_csv")) {
    spawn(exportDailySalesCsv(host_, container, range));
  }
}

Task<void> exportGstCsv(QPointer<QWidget> host, ProviderContainer* container, ReportRange range) {
  // Not a coroutine itself: it puts the arguments together and returns the task of buildAndSave(),
  // which does the waiting, the saving and the error message.
  return buildAndSave(host, container, utf8Of(GstCsvExport::buildCsv(container->read(appDatabaseProvider)->reports(), range)),
                      QStringLiteral("Save GST / HSN CSV"), gstHsnFileBaseName(range) + QStringLiteral(".csv"),
                      QStringLiteral("Export failed: "));
}

Task<void> exportGstXlsx(QPointer<QWidget> host, ProviderContainer* container, ReportRange range) {
  return buildAndSave(host, container, GstExcelExport::buildXlsx(container->read(appDatabaseProvider)->reports(), range),
                      QStringLiteral("Save GST / HSN Excel"), gstHsnFileBaseName(range) + QStringLiteral(".xlsx"),
                      QStringLiteral("Excel export failed: "));
}

// Has a coroutine of its own because two builds go into one save. The CSV and the workbook are
// built one after the other over the same range, and if either fails no ZIP is written.
Task<void> exportGstPack(QPointer<QWidget> host, ProviderContainer* container, ReportRange range) {
  std::exception_ptr failure;
  try {
    const DatabaseExecutor reports = container->read(appDatabaseProvider)->reports();
    const QString csv = co_await GstCsvExport::buildCsv(reports, range);
    QByteArray xlsx = co_await GstExcelExport::buildXlsx(reports, range);
    if (!host) co_return;
    // One base name for all three, so the ZIP "X_pack.zip" holds "X.csv" and "X.xlsx".
    const QString base = gstHsnFileBaseName(range);
    std::vector<ZipFile> entries{{csv.toUtf8(), base + QStringLiteral(".csv")},
                                 {std::move(xlsx), base + QStringLiteral(".xlsx")}};
    co_await container->read(exportFileSaverProvider)
        ->saveZip(host, QStringLiteral("Save GST pack (CSV + Excel)"), std::move(entries),
                  base + QStringLiteral("_pack.zip"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (host) showExportFailure(QStringLiteral("Export failed: "), failure);
}

Task<void> exportDailySalesCsv(QPointer<QWidget> host, ProviderContainer* container, ReportRange range) {
  return buildAndSave(host, container, utf8Of(dailySalesCsv(container->read(appDatabaseProvider)->reports(), range)),
                      QStringLiteral("Save daily sales CSV"), dailySalesCsvFileName(range),
                      QStringLiteral("Export failed: "));
}

Task<void> showZReport(QPointer<QWidget> host, ProviderContainer* container, ReportRange range) {
  std::exception_ptr failure;
  try {
    const ZReportData z = co_await ZReportData::load(container->read(appDatabaseProvider)->reports(), range);
    if (!host) co_return;
    auto* dialog = new ZReportDialog(z, container->read(currencyProvider), host);
    // Nothing is read from the dialog after it closes, so it may delete itself; the bill picker
    // below has to stay until its choice is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // A report that could not be read is no report of nothing: it says so.
  if (host) showExportFailure(QStringLiteral("Z-report failed: "), failure);
}

Task<void> pickBillAndSavePdf(QPointer<QWidget> host, ProviderContainer* container) {
  const std::shared_ptr<BillRepository> bills = container->read(billRepositoryProvider);
  // The first batch is loaded before the dialog is made, so a shop without bills gets a short
  // message and not an empty list.
  std::vector<Bill> newest = co_await bills->getAllBills(BillPdfPickerDialog::kBillsPerLoad, 0);
  if (!host) co_return;
  if (newest.empty()) {
    showAppSnackBar(QStringLiteral("No bills to export"), QColor(), kNoBillsMessageTime);
    co_return;
  }
  // The dialog is a child of the host and is destroyed with it, even while it is being awaited,
  // hence the QPointer.
  QPointer<BillPdfPickerDialog> picker = new BillPdfPickerDialog(*container, std::move(newest), host);
  const int answer = co_await awaitDialog(picker.data());
  if (!picker) co_return;  // went with the screen
  // Read before deleteLater(), while the dialog is certain to exist.
  const std::optional<std::int64_t> chosen = picker->chosenBillId();
  picker->deleteLater();
  // Ends without a message when the dialog was cancelled or nothing was picked.
  if (answer != QDialog::Accepted || !chosen || !host) co_return;
  // The picker gives only an id, so the bill is read here together with its items; an id that
  // finds no bill ends quietly.
  const std::optional<BillWithItems> found = co_await bills->getBillWithItems(*chosen);
  if (!found || !host) co_return;
  std::exception_ptr failure;
  try {
    // The invoice takes the shop profile from the provider on the next lines, so the profile must
    // have finished loading first.
    co_await container->notifier(shopProfileProvider)->loaded();
    QByteArray pdf = co_await InvoicePdfService::buildBillPdf(found->bill, container->read(currencyProvider),
                                                              found->items, container->read(shopProfileProvider));
    if (!host) co_return;
    // The name comes from the bill's id: bill 42 is offered as "invoice_42.pdf".
    co_await container->read(exportFileSaverProvider)
        ->saveBytes(std::move(pdf), host, QStringLiteral("Save bill PDF"),
                    QStringLiteral("invoice_%1.pdf").arg(found->bill.id));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (host) showExportFailure(QStringLiteral("PDF failed: "), failure);
}

}  // namespace morvado
