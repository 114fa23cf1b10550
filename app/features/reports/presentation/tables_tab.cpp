/*
 * Builds the table-wise sales tab. ReportArea loads the rows for the chosen range and hands them
 * to tablesContent, which shows either a short notice or a row of figure tiles above a card
 * holding the table and a CSV button. Rows without a tableLabel are listed in the table and passed
 * to the export, but the tiles leave them out. What is on screen and what is exported come from
 * the same loaded rows, so an export does not read the database again.
 */
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/wrap_row.h"
#include "features/reports/data/table_report.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

// The tiles are measured at this width before they are fixed to it, so one value has to serve both
// steps in tablesKpis.
constexpr int kTablesKpiWidth = 220;

// Runs on after the click handler has returned, so the text is taken by value and the button
// through a QPointer, which turns null if the tab is rebuilt meanwhile. The container is a bare
// pointer and must outlive the save.
Task<void> saveTableReport(QPointer<QWidget> context, ProviderContainer* container, QString csv) {
  // The name carries the day of the export, not the report's range: on 5 March 2025 it is
  // table_report_20250305.csv.
  const QString fileName = QStringLiteral("table_report_") +
                           container->read(clockProvider)->now().date().toString(QStringLiteral("yyyyMMdd")) +
                           QStringLiteral(".csv");
  try {
    co_await container->read(exportFileSaverProvider)
        ->saveText(std::move(csv), context, QStringLiteral("Save table report"), fileName);
  } catch (...) {
    // The click handler does not wait for this task, so a failure has to be told to the user here.
    showAppSnackBar(QStringLiteral("Export failed: ") + errorText(std::current_exception()), kSnackBarError);
  }
}

// The share is a fraction of one. The bar counts in thousandths and the text in whole percent, so
// 0.256 sets the bar to 256 and prints 26%.
QWidget* tableShareCell(const ReportTabContext& context, double share) {
  auto* cell = new QWidget;
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* bar = new QProgressBar(cell);
  bar->setTextVisible(false);
  bar->setRange(0, 1000);
  // QProgressBar ignores a value outside its range, so the share is clamped first; 1.2 then fills
  // the bar instead of leaving it unset.
  bar->setValue(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * 1000)));
  bar->setFixedSize(120, 6);
  QColor track = context.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  track.setAlphaF(0.10);
  // HexArgb keeps the track's 10% opacity in the style sheet; the default colour name drops alpha
  // and would give a solid track.
  bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                    "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                         .arg(track.name(QColor::HexArgb), context.palette.accent.name()));
  row->addWidget(bar);
  QLabel* percent = reportLabel(QString::number(std::lround(share * 100)) + u'%', 12, 400, context.palette.secondary, cell);
  percent->setObjectName(QStringLiteral("tableShareText"));
  row->addWidget(percent);
  return cell;
}

// Needs at least one row, and a tableLabel on each, because the last tile reads the front row's
// label. tablesContent sees to both before calling.
QWidget* tablesKpis(const ReportTabContext& context, const std::vector<const TableReportRow*>& tables) {
  const CurrencyFormatter money = context.container->read(currencyFormatterProvider);
  Money sales;
  std::int64_t bills = 0;
  for (const TableReportRow* row : tables) {
    sales += row->sales;
    bills += row->billCount;
  }
  // Weighted by bills, not a mean of the tables' averages: one bill of 100 and three bills
  // totalling 900 give 1000 / 4 = 250, not 200. No bills gives zero rather than a division by
  // zero.
  const Money average = bills > 0 ? sales.timesRatio(1, bills) : Money();
  const struct {
    const char* icon;
    const char* label;
    QString value;
    bool isText;
  } tiles[] = {
      {"table_restaurant", "Table sales", money.format(sales.rupees(), true), false},
      {"receipt_long", "Table bills", QString::number(bills), false},
      {"trending_up", "Avg. table bill", money.format(average.rupees()), false},
      {"star", "Top table", *tables.front()->tableLabel, true},
  };
  auto* wrap = new WrapRow(16);
  // Tiles are collected first and added to the wrap in a second pass, because a later tile can
  // still raise the common height.
  std::vector<QWidget*> shown;
  int height = 120;
  for (const auto& tile : tiles) {
    QWidget* kpi = reportKpiTile(context.palette, QString::fromLatin1(tile.icon), QString::fromLatin1(tile.label),
                                 tile.value, tile.isText, wrap);
    kpi->setFixedWidth(kTablesKpiWidth);
    // heightForWidth is not positive for a widget whose height does not depend on its width; its
    // size hint is used then. The starting 120 is the least height.
    height = std::max(height, kpi->heightForWidth(kTablesKpiWidth) > 0 ? kpi->heightForWidth(kTablesKpiWidth)
                                                                       : kpi->sizeHint().height());
    shown.push_back(kpi);
  }
  // One height for the four, the text tile's smaller value included.
  for (QWidget* kpi : shown) {
    kpi->setMinimumHeight(height);
    wrap->addWidget(kpi);
  }
  return wrap;
}

QWidget* tablesTable(const ReportTabContext& context, const std::vector<TableReportRow>& rows) {
  const CurrencyFormatter money = context.container->read(currencyFormatterProvider);
  const QString none = QStringLiteral("—");
  std::vector<std::vector<ReportCell>> cells;
  for (const TableReportRow& row : rows) {
    // A row without a label gets the counter caption, set in italics and the secondary colour so
    // that it does not read as a table's name.
    const ReportCell table = row.tableLabel ? ReportCell{*row.tableLabel, 600}
                                            : ReportCell{.text = kCounterTableLabel,
                                                         .color = context.palette.secondary,
                                                         .italic = true};
    // The cells follow the order of the headings below. The share cell is built by a callback that
    // holds its own copies of the context and the share, so it does not depend on the row still
    // being there. No KOTs or no waiters shows a dash.
    cells.push_back({table,
                     {QString::number(row.billCount)},
                     {money.format(row.sales.rupees()), 700},
                     {money.format(row.averageBill().rupees())},
                     {.widget = [context, share = row.shareOfSales] { return tableShareCell(context, share); }},
                     {busiestHourText(row.busiestHour)},
                     {row.kotCount > 0 ? QString::number(row.kotCount) : none},
                     {row.waiterNames.isEmpty() ? none : row.waiterNames.join(QStringLiteral(", "))}});
  }
  // Columns count from 0, so the numeric ones are bills, sales, average bill and KOTs. Moving a
  // column means changing the cells, the headings and this list together.
  return reportTable(context.palette,
                     {QStringLiteral("Table"), QStringLiteral("Bills"), QStringLiteral("Sales"),
                      QStringLiteral("Avg. bill"), QStringLiteral("Share"), QStringLiteral("Busiest hour"),
                      QStringLiteral("KOTs"), QStringLiteral("Waiters")},
                     cells, 36, nullptr, {.numericColumns = {1, 2, 3, 6}, .tintedHeading = true});
}

// The pointers collected here lead into rows and are used during this call only; whatever outlives
// it copies what it needs.
QWidget* tablesContent(const ReportTabContext& context, const std::vector<TableReportRow>& rows) {
  std::vector<const TableReportRow*> tables;
  for (const TableReportRow& row : rows) {
    if (row.tableLabel) tables.push_back(&row);
  }
  // Judged by labelled rows, so a period with twelve counter bills and no table bill still shows
  // the notice.
  if (tables.empty()) {
    QLabel* none = reportLabel(QStringLiteral("No table bills in this period. Bills billed on a table show up here."),
                               13, 400, context.palette.secondary);
    none->setObjectName(QStringLiteral("tablesEmpty"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    return none;
  }
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  column->addWidget(tablesKpis(context, tables));

  auto* card = new ReportCard(context.palette, {}, page);
  auto* head = new QHBoxLayout;
  head->addWidget(reportLabel(QStringLiteral("Table-wise sales"), 18, 700, context.palette.text, card), 1);
  auto* exportButton = new QPushButton(QStringLiteral("Export CSV"), card);
  exportButton->setObjectName(QStringLiteral("tablesExportCsv"));
  exportButton->setAutoDefault(false);
  setButtonKind(exportButton, ButtonKind::outlined);
  exportButton->setIcon(materialIcon(QStringLiteral("download"), 16, IconStyle::outlined, context.palette.accent));
  // The button is the connection's context, so the connection ends with it. The rows are copied
  // into the handler because the reference is good only while the tab is being built, and the CSV
  // text is made on the click.
  QObject::connect(exportButton, &QPushButton::clicked, exportButton,
                   [exportButton, container = context.container, rows] {
                     spawn(saveTableReport(exportButton, container, tableReportCsv(rows)));
                   });
  head->addWidget(exportButton);
  card->body()->addLayout(head);
  card->body()->addWidget(new Divider(card));
  card->body()->addWidget(tablesTable(context, rows));
  column->addWidget(card);
  column->addStretch();
  return page;
}

}  // namespace

QWidget* buildTablesTab(const ReportTabContext& context) {
  auto* area = new ReportArea(QStringLiteral("tablesArea"));
  // The builder runs once the rows have arrived, which can be after this function has returned, so
  // it holds a copy of the context.
  area->load<std::vector<TableReportRow>>(tableReportInRange({context.reports, context.reportsBeside}, context.range),
                                          [context](const std::vector<TableReportRow>& rows) {
                                            return tablesContent(context, rows);
                                          });
  return area;
}

}  // namespace morvado
