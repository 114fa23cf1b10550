/*
 * Builds a page of four areas stacked in a column: key figures, profit and loss, the daily sales
 * chart and a table of recent bills. buildOverviewTab() gives each area a task and a builder; the
 * task reads the figures and the builder turns them into widgets once they arrive. Each area waits
 * and fails by itself, so one failed query leaves the others readable. The builders return widgets
 * without a parent, and the ReportArea that shows them adopts them.
 */
#include "core/database/read_snapshot.h"
#include "core/utils/currency.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/bill_repository.h"
#include "features/expenses/data/expense_repository.h"
#include "features/reports/data/bill_reads.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/data/daily_sales_series.h"
#include "features/reports/presentation/daily_sales_line_chart.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

struct OverviewSummary {
  RevenueAndCount sales;
  // Empty when the query names no item; the tile then shows "N/A".
  std::optional<QString> topItem;
};

// Both reads in one trip to the database: the tiles are the screen's first figures, so they wait behind no other
// tab's reads.
Task<OverviewSummary> overviewSummary(DatabaseExecutor reports, ReportRange range) {
  return readInSnapshot<OverviewSummary>(std::move(reports), [range = std::move(range)](SqliteSession& session) {
    return OverviewSummary{BillReads::revenueAndCount(session, range), BillReads::topItemNameByRevenue(session, range)};
  });
}

// Recurring expenses that fell due are booked first, so the profit counts them.
Task<ProfitSummary> overviewProfitFigures(std::shared_ptr<ExpenseRepository> expenses, DatabaseExecutor reports,
                                          ReportRange range) {
  // The booking is awaited to its end before the profit query is created. If it fails, the
  // exception leaves this coroutine and the profit area shows the error instead of figures. The
  // parameters are taken by value because they must outlive each suspension; `expenses` keeps the
  // repository alive meanwhile.
  Task<int> booking = expenses->spawnDueRecurring();
  co_await std::move(booking);
  Task<ProfitSummary> reading = BillStorageQueries::profitInRange(std::move(reports), std::move(range));
  co_return co_await std::move(reading);
}

QString overviewAmount(const ReportTabContext& context, Money amount) {
  return formatCurrencyAmount(context.symbol, amount.rupees());
}

QWidget* overviewKpiGrid(const ReportTabContext& context, const OverviewSummary& summary) {
  // Without bills the average is a zero amount, which avoids dividing by zero. Three bills
  // totalling 900 give 300.
  const Money average = summary.sales.billCount > 0 ? summary.sales.totalRevenue.timesRatio(1, summary.sales.billCount)
                                                    : Money();
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  const int gap = context.compact ? 12 : 24;
  layout->setSpacing(gap);
  const int columns = context.compact ? 2 : 4;
  struct Tile {
    const char* icon;
    const char* label;
    QString value;
    bool isText;
  };
  const Tile tiles[] = {
      {"payments", "Total Sales", overviewAmount(context, summary.sales.totalRevenue), false},
      {"receipt", "Transactions", QString::number(summary.sales.billCount), false},
      {"analytics", "Avg Order Value", overviewAmount(context, average), false},
      {"star", "Top Selling Item", summary.topItem.value_or(QStringLiteral("N/A")), true},
  };
  int index = 0;
  for (const Tile& tile : tiles) {
    QWidget* shown = reportKpiTile(context.palette, QString::fromLatin1(tile.icon), QString::fromLatin1(tile.label),
                                   tile.value, tile.isText, grid);
    shown->setMinimumHeight(context.compact ? 110 : 120);
    // Fills row by row: the fourth tile, index 3, lands in row 1, column 1 with two columns and in
    // row 0, column 3 with four.
    layout->addWidget(shown, index / columns, index % columns);
    ++index;
  }
  // Equal stretch keeps the tiles of a row equally wide whatever the length of their texts, as far
  // as their minimum widths allow.
  for (int c = 0; c < columns; ++c) layout->setColumnStretch(c, 1);
  return grid;
}

// Lays the result out as a statement read from top to bottom: net sales, less refunds and cost of
// goods, is the gross profit; expenses then lead to the net profit. The signs stand in the row
// labels, so deductions appear there as plain amounts.
QWidget* overviewProfit(const ReportTabContext& context, const ProfitSummary& profit) {
  auto* card = new ReportCard(context.palette, {});
  auto* head = new QHBoxLayout;
  head->addWidget(new MaterialIcon(QStringLiteral("trending_up"), 22, IconStyle::outlined, card));
  head->addWidget(reportLabel(QStringLiteral("Profit & loss"), 16, 700, context.palette.text, card), 1);
  auto* expenses = new QPushButton(QStringLiteral("Expenses"), card);
  expenses->setObjectName(QStringLiteral("reportsOpenExpenses"));
  expenses->setAutoDefault(false);
  expenses->setIcon(materialIcon(QStringLiteral("payments"), 16, IconStyle::outlined, context.palette.accent));
  // The callback copies `push` because the click comes long after `context` may be gone. With the
  // card as context object, the connection ends when the card is destroyed.
  QObject::connect(expenses, &QPushButton::clicked, card, [push = context.push] { push(QStringLiteral("/expenses")); });
  head->addWidget(expenses);
  card->body()->addLayout(head);
  // Adds one row to the card. An invalid colour, passed as {}, falls back to the normal text
  // colour, and an empty hint adds no second line. `name` becomes the object name of the amount's
  // label. The captures by reference hold only while this function runs, so the lambda must not be
  // stored.
  auto line = [&](const QString& label, Money amount, bool bold, QColor color, const QString& hint, const char* name) {
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(reportLabel(label, 14, bold ? 700 : 500, bold ? context.palette.text : context.palette.secondary, card));
    if (!hint.isEmpty()) texts->addWidget(reportLabel(hint, 11, 400, context.palette.secondary, card));
    row->addLayout(texts, 1);
    QLabel* value = reportLabel(formatCurrencyAmount(context.symbol, amount.rupees(), {.isTotal = true}), bold ? 17 : 14,
                                bold ? 700 : 600, color.isValid() ? color : context.palette.text, card);
    value->setObjectName(QString::fromLatin1(name));
    row->addWidget(value);
    card->body()->addLayout(row);
  };
  const QString minus = QStringLiteral("\u2212 ");
  line(QStringLiteral("Net sales (ex tax)"), profit.netSales, false, {},
       QStringLiteral("%1 bills, voided excluded").arg(profit.billCount), "profitNetSales");
  // The row is left out when there were no refunds; the gross profit below subtracts the amount
  // either way.
  if (profit.returnsNet > Money()) line(minus + QStringLiteral("Refunds"), profit.returnsNet, false, {}, {}, "profitRefunds");
  // Returns of goods sold before the range give cost back: then it adds, shown with one sign.
  const QString costSign = profit.cogs.isNegative() ? QStringLiteral("+ ") : minus;
  // The larger of the cost and its negation is its absolute value: a cost of -50 reads "+ Cost of
  // goods" with 50.
  line(costSign + QStringLiteral("Cost of goods"), max(profit.cogs, -profit.cogs), false, {}, {}, "profitCogs");
  card->body()->addWidget(new Divider(card));
  // Uses the signed cost, so a negative one raises the profit. Net sales of 1000, refunds of 100
  // and a cost of 600 give 300; with a cost of -50 they give 950.
  const Money gross = profit.netSales - profit.returnsNet - profit.cogs;
  line(QStringLiteral("Gross profit"), gross, true, gross.isNegative() ? ReportPalette::bad : ReportPalette::good,
       QStringLiteral("Margin %1%").arg(QString::number(profit.marginPercent(), 'f', 1)), "profitGross");
  line(minus + QStringLiteral("Expenses"), profit.expenses, false, {}, {}, "profitExpenses");
  card->body()->addWidget(new Divider(card));
  const Money net = profit.netProfit();
  // Exactly zero is not negative, so breaking even is shown in the good colour, as in the gross
  // row.
  line(QStringLiteral("Net profit"), net, true, net.isNegative() ? ReportPalette::bad : ReportPalette::good, {},
       "profitNet");
  if (profit.missing > 0) {
    QLabel* notice = reportLabel(QStringLiteral("%1 sold line(s) have no cost price, so profit is overstated. Add cost "
                                                "prices in Inventory or receive stock through Purchase orders.")
                                     .arg(profit.missing),
                                 12, 400, ReportPalette::warning, card);
    notice->setObjectName(QStringLiteral("profitMissingCost"));
    notice->setWordWrap(true);
    card->body()->addWidget(notice);
  }
  return card;
}

QWidget* overviewChart(const ReportTabContext& context, const std::vector<DayRevenue>& rows) {
  const std::vector<DailySalesPoint> series =
      fillDailySalesForRange(rows, context.range.firstDay(), context.range.lastDay());
  // One day above zero is enough for the chart. A range whose days are all zero or negative gets
  // the text instead.
  const bool anySales = std::any_of(series.begin(), series.end(),
                                    [](const DailySalesPoint& day) { return day.totalRevenue > Money(); });
  if (!anySales) {
    QLabel* none = reportLabel(QStringLiteral("No sales recorded for this date range"), 13, 400, context.palette.secondary);
    none->setObjectName(QStringLiteral("reportsNoSales"));
    none->setAlignment(Qt::AlignCenter);
    return none;
  }
  return new DailySalesLineChart(series, context.dark, context.symbol);
}

QWidget* overviewTransactions(const ReportTabContext& context, const std::vector<Bill>& bills) {
  if (bills.empty()) return reportLabel(QStringLiteral("No transactions found"), 13, 400, context.palette.secondary);
  std::vector<std::vector<ReportCell>> rows;
  for (const Bill& bill : bills) {
    // The status is tested only against the voided one, so a bill with whatever other status gets
    // the "Completed" badge.
    const bool voided = bill.status == QString::fromLatin1(kVoidedBillStatus);
    // The cells must keep the order of the column titles passed to reportTable() below. A bill
    // without a customer name reads "Walk-in". The payment mode is compared without regard to
    // case, and modes other than cash get the card icon. A voided bill still shows its total.
    rows.push_back({
        {bill.billDateTime.toString(QStringLiteral("MMM d, h:mm AP"))},
        {QStringLiteral("#TX-%1").arg(bill.id), 700, context.palette.accent},
        {bill.customerName.value_or(QStringLiteral("Walk-in")), 400, QColor(Qt::gray)},
        {.text = bill.paymentMode,
         .icon = bill.paymentMode.toLower() == QStringLiteral("cash") ? QStringLiteral("payments")
                                                                       : QStringLiteral("credit_card")},
        {formatCurrencyAmount(context.symbol, bill.totalAmount), 700},
        // A voided bill is not a completed sale: its badge says so.
        voided ? ReportCell{QStringLiteral("Voided"), 700, ReportPalette::bad, ReportPalette::bad}
               : ReportCell{QStringLiteral("Completed"), 700, ReportPalette::good, ReportPalette::good},
    });
  }
  return reportTable(context.palette,
                     {QStringLiteral("Date & Time"), QStringLiteral("Transaction ID"), QStringLiteral("Customer"),
                      QStringLiteral("Payment"), QStringLiteral("Total"), QStringLiteral("Status")},
                     rows, 48);
}

}  // namespace

// The returned page has no parent, so the caller must place it in one.
QWidget* buildOverviewTab(const ReportTabContext& context) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);

  auto* summary = new ReportArea(QStringLiteral("summaryArea"), page);
  // The builder holds its own copy of the context, because it runs when the result arrives, after
  // this function may have returned.
  summary->load<OverviewSummary>(overviewSummary(context.reports, context.range),
                                 [context](const OverviewSummary& value) { return overviewKpiGrid(context, value); });
  column->addWidget(summary);

  auto* profit = new ReportArea(QStringLiteral("profitArea"), page, QStringLiteral("Profit unavailable: "));
  // Needs context.container to be set, although the struct defaults it to null.
  profit->load<ProfitSummary>(overviewProfitFigures(context.container->read(expenseRepositoryProvider), context.reports,
                                                    context.range),
                              [context](const ProfitSummary& value) { return overviewProfit(context, value); });
  column->addWidget(profit);

  auto* chartCard = new ReportCard(context.palette, {}, page);
  // The fixed height keeps the cards below from moving when the waiting indicator gives way to the
  // chart. The title and dates come from the range alone and show at once.
  chartCard->setFixedHeight(400);
  auto* head = new QHBoxLayout;
  head->addWidget(reportLabel(QStringLiteral("Daily Sales Trend"), 18, 700, context.palette.text, chartCard), 1);
  head->addWidget(reportLabel(context.range.firstDay().toString(QStringLiteral("MMM d")) + QStringLiteral(" – ") +
                                  context.range.lastDay().toString(QStringLiteral("MMM d")),
                              12, 400, context.palette.secondary, chartCard));
  chartCard->body()->addLayout(head);
  auto* chart = new ReportArea(QStringLiteral("dailySalesArea"), chartCard);
  chart->load<std::vector<DayRevenue>>(BillStorageQueries::dateWiseRevenue(context.reports, context.range),
                                       [context](const std::vector<DayRevenue>& rows) { return overviewChart(context, rows); });
  // The stretch gives the chart the height left under the card's heading.
  chartCard->body()->addWidget(chart, 1);
  column->addWidget(chartCard);

  auto* transactions = new ReportCard(context.palette, QStringLiteral("Recent Transactions"), page);
  auto* bills = new ReportArea(QStringLiteral("billsArea"), transactions);
  bills->load<std::vector<Bill>>(BillStorageQueries::recentBillsInRange(context.reports, context.range),
                                 [context](const std::vector<Bill>& rows) { return overviewTransactions(context, rows); });
  transactions->body()->addWidget(bills);
  column->addWidget(transactions);
  // Takes up spare height, so the cards stay together at the top of a tall page.
  column->addStretch();
  return page;
}

// A whole of zero or less gives "0.0%" without dividing; 1 of 3 gives "33.3%".
QString reportShareText(double part, double whole) {
  return QString::number(whole > 0 ? part / whole * 100 : 0.0, 'f', 1) + QLatin1Char('%');
}

}  // namespace morvado
