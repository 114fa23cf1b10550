// The reports screen's "Download" menu: the custom export, the GST / HSN summary as CSV, as a workbook or both in one
// ZIP, the Z-report, one bill's A4 invoice PDF and the daily sales CSV, all over the screen's days (whole days, as
// the tabs read them). Every file goes through ExportFileSaver: a cancelled save dialog writes nothing and says
// nothing; a failure says so in red ("Export failed: …", "Excel export failed: …", "PDF failed: …",
// "Z-report failed: …"); nothing is saved once the screen has closed.
//
//   auto* download = new ReportsExportMenu(container, screen, [screen] { return screen->queryRange(); }, palette, dark);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/reports/data/report_range.h"
#include "features/reports/presentation/report_widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>

class QMenu;

namespace morvado {

class ReportsExportMenu : public QPushButton {
 public:
  // `host`: the screen the actions report to and their dialogs open over.
  ReportsExportMenu(ProviderContainer& container, QWidget* host, std::function<ReportRange()> range,
                    const ReportPalette& palette, bool dark, QWidget* parent = nullptr);

  QMenu* menu() const { return menu_; }
  // Runs the entry as choosing it in the menu does: "custom", "gst", "gst_xlsx", "z", "pdf", "gst_pack",
  // "sales_csv"; any other value does nothing.
  void choose(const QString& value);

 private:
  void openMenu();

  ProviderContainer& container_;
  QPointer<QWidget> host_;
  std::function<ReportRange()> range_;
  QMenu* menu_ = nullptr;
};

Task<void> exportGstCsv(QPointer<QWidget> host, ProviderContainer* container, ReportRange range);
Task<void> exportGstXlsx(QPointer<QWidget> host, ProviderContainer* container, ReportRange range);
Task<void> exportGstPack(QPointer<QWidget> host, ProviderContainer* container, ReportRange range);
Task<void> exportDailySalesCsv(QPointer<QWidget> host, ProviderContainer* container, ReportRange range);
Task<void> showZReport(QPointer<QWidget> host, ProviderContainer* container, ReportRange range);
Task<void> pickBillAndSavePdf(QPointer<QWidget> host, ProviderContainer* container);

}  // namespace morvado
