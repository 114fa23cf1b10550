/*
 * Builds the reports screen's category and tax tabs. Each tab places cards holding a ReportArea,
 * and gives the area a task to read the rows and a function that turns them into a widget. The
 * category tab shows one result in two cards: readSharing returns the rows to the ring's area and
 * completes a Completer whose task feeds the table's area. Every row builder has its own text for
 * an empty result.
 */
#include "core/utils/completer.h"
#include "core/utils/currency.h"
#include "domain/sell_unit.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/presentation/category_ring_chart.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"

#include <QBoxLayout>
#include <QLabel>

namespace morvado {

namespace {

// One read for both cards: the ring's area reads the rows, and the table's area is handed the same ones.
Task<std::vector<CategorySales>> readSharing(Task<std::vector<CategorySales>> reading,
                                             Completer<std::vector<CategorySales>> share) {
  // Both outcomes are passed on. The table's area waits on the shared task, so a failure kept from
  // it would leave it waiting; the rethrow gives the ring's area the same error.
  try {
    std::vector<CategorySales> rows = co_await std::move(reading);
    share.complete(rows);
    co_return rows;
  } catch (...) {
    share.fail(std::current_exception());
    throw;
  }
}

// Values and names are filled in one pass and keep the rows' order, which is what gives each
// legend name its section's colour.
QWidget* categoryRingCard(const ReportTabContext& context, const std::vector<CategorySales>& rows) {
  if (rows.empty()) return reportLabel(QStringLiteral("No data available"), 13, 400, context.palette.secondary);
  std::vector<double> values;
  QStringList names;
  for (const CategorySales& row : rows) {
    values.push_back(row.totalRevenue.rupees());
    names << row.categoryName;
  }
  auto* shown = new QWidget;
  auto* column = new QVBoxLayout(shown);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The ring takes the height left over by the legend, which is fixed.
  column->addWidget(new CategoryRingChart(std::move(values), shown), 1);
  column->addWidget(categoryRingLegend(names, context.dark, shown));
  return shown;
}

QWidget* categoryTable(const ReportTabContext& context, const std::vector<CategorySales>& rows) {
  if (rows.empty()) return reportLabel(QStringLiteral("No data"), 13, 400, context.palette.secondary);
  std::vector<std::vector<ReportCell>> cells;
  for (const CategorySales& row : rows) {
    cells.push_back({{row.categoryName, 600}, {formatCurrencyAmount(context.symbol, row.totalRevenue.rupees()), 700}});
  }
  return reportTable(context.palette, {QStringLiteral("Category"), QStringLiteral("Revenue")}, cells, 48);
}

// One table row for each summary row, cells in the order of the headings below. The rate has one
// decimal, so 18 reads "18.0%" and 2.5 reads "2.5%"; the tax amount is the one cell in the accent
// colour.
QWidget* hsnTable(const ReportTabContext& context, const std::vector<HsnSummaryRow>& rows) {
  if (rows.empty()) {
    QLabel* none = reportLabel(QStringLiteral("No tax data found for selected dates"), 13, 400, context.palette.secondary);
    none->setContentsMargins(48, 48, 48, 48);
    return none;
  }
  std::vector<std::vector<ReportCell>> cells;
  for (const HsnSummaryRow& row : rows) {
    cells.push_back({{row.hsnCode, 600},
                     {QString::number(row.taxPercent, 'f', 1) + QLatin1Char('%')},
                     {trimmedQuantityText(row.totalQuantity)},
                     {formatCurrencyAmount(context.symbol, row.totalTaxableValue.rupees())},
                     {formatCurrencyAmount(context.symbol, row.totalTaxAmount.rupees()), 700, context.palette.accent},
                     {formatCurrencyAmount(context.symbol, row.finalTotal.rupees()), 600}});
  }
  return reportTable(context.palette,
                     {QStringLiteral("HSN/SAC Code"), QStringLiteral("GST %"), QStringLiteral("Total Qty"),
                      QStringLiteral("Taxable Value"), QStringLiteral("Tax Amount"), QStringLiteral("Total Value")},
                     cells, 48);
}

}  // namespace

// Returns a page without a parent, which the caller has to place. The cards stand one above the
// other when compact, otherwise side by side.
QWidget* buildCategoriesTab(const ReportTabContext& context) {
  auto* page = new QWidget;
  auto* layout = new QBoxLayout(context.compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(context.compact ? 16 : 24);

  auto* chartCard = new ReportCard(context.palette, QStringLiteral("Sales by Category"), page);
  chartCard->setFixedHeight(400);
  auto* ring = new ReportArea(QStringLiteral("categoryRingArea"), chartCard);
  Completer<std::vector<CategorySales>> share;
  // The task is taken before the Completer is moved into readSharing below; afterwards `share` no
  // longer holds what the table needs.
  Task<std::vector<CategorySales>> shared = share.task();
  // The builder captures the context by value, so it does not depend on the caller's reference
  // still being alive when the rows arrive.
  ring->load<std::vector<CategorySales>>(readSharing(BillStorageQueries::categoryWiseSales(context.reports, context.range),
                                                     std::move(share)),
                                         [context](const std::vector<CategorySales>& rows) {
                                           return categoryRingCard(context, rows);
                                         });
  chartCard->body()->addWidget(ring, 1);
  // Side by side, the stretches 2 and 3 divide the width: of 1024 px, less 24 between the cards,
  // the chart gets 400 and the table 600, as far as their minimum widths allow. AlignTop keeps
  // each card at its own height.
  layout->addWidget(chartCard, 2, Qt::AlignTop);

  auto* tableCard = new ReportCard(context.palette, QStringLiteral("Category Breakdown"), page);
  auto* table = new ReportArea(QStringLiteral("categoryTableArea"), tableCard);
  table->load<std::vector<CategorySales>>(std::move(shared), [context](const std::vector<CategorySales>& rows) {
    return categoryTable(context, rows);
  });
  // Added without a stretch, unlike the ring, with the spare height going below it: the table
  // keeps its natural height at the top of the card.
  tableCard->body()->addWidget(table);
  tableCard->body()->addStretch();
  layout->addWidget(tableCard, 3, Qt::AlignTop);
  return page;
}

// A single card with one read of its own, so nothing is shared here. The final stretch keeps the
// card at the top of a taller page.
QWidget* buildTaxesTab(const ReportTabContext& context) {
  auto* card = new ReportCard(context.palette, QStringLiteral("HSN & Tax Report"));
  auto* area = new ReportArea(QStringLiteral("hsnArea"), card);
  area->load<std::vector<HsnSummaryRow>>(BillStorageQueries::hsnSummaryInRange({context.reports, context.reportsBeside},
                                                                                     context.range),
                                         [context](const std::vector<HsnSummaryRow>& rows) { return hsnTable(context, rows); });
  card->body()->addWidget(area);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
  column->addStretch();
  return page;
}

}  // namespace morvado
