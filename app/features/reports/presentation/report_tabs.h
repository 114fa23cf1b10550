// The analytics tabs of the reports screen, each built over the screen's range.
// Building a tab starts its queries; the screen builds them again only when the
// range, Refresh, the theme or the compact layout change.
#pragma once

#include "core/database/database_executor.h"
#include "core/providers/provider_container.h"
#include "features/reports/data/report_range.h"
#include "features/reports/presentation/report_widgets.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

namespace morvado {

struct ReportTabContext {
  DatabaseExecutor reports;
  DatabaseExecutor reportsBeside;  // for the reads split in halves
  ReportRange range;  // whole days: midnight of the first to midnight after the last
  ReportPalette palette;
  bool dark = false;
  bool compact = false;
  QString symbol;
  std::function<void(const QString&)> push;
  ProviderContainer* container = nullptr;  // for what a tab saves
};

QWidget* buildOverviewTab(const ReportTabContext& context);
QWidget* buildCategoriesTab(const ReportTabContext& context);
QWidget* buildTaxesTab(const ReportTabContext& context);
QWidget* buildInventoryTab(const ReportTabContext& context);
QWidget* buildPaymentsAndItemsTab(const ReportTabContext& context);
QWidget* buildTablesTab(const ReportTabContext& context);

// "12.5%": the share of `part` in `whole` with one decimal; 0 when the whole is not above 0.
QString reportShareText(double part, double whole);

}  // namespace morvado
