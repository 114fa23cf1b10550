// The profit and stock figures of BillReads.
#include "features/reports/data/bill_reads.h"

#include "core/database/read_snapshot.h"
#include "core/database/sales_summary.h"
#include "core/database/select_query.h"
#include "features/inventory/data/stock_status.h"
#include "features/reports/data/report_values.h"
#include "features/reports/data/sales_summary_split.h"

namespace morvado {

namespace {

constexpr int kLowestStockItems = 120;

// A unit amount times a quantity, rounded once to the paisa.
QString paiseTimesQuantity(const QString& unitRupees, const QString& quantity) {
  // Paise times thousandths, brought back to paise: 12.50 at a quantity of 1.5 is 1250 * 1500 /
  // 1000.0 = 1875. The real divisor keeps the fraction for ROUND to settle.
  return QStringLiteral("CAST(ROUND(%1 * %2 / 1000.0) AS INTEGER)").arg(paiseOf(unitRupees), thousandthsOf(quantity));
}

// The first row's values as whole numbers (0 for NULL).
std::vector<std::int64_t> profitFigures(SqliteSession& session, const QString& sql,
                                        const std::vector<SqlValue>& arguments) {
  // Appends the values of every row in column order. The callers pass aggregates without GROUP BY,
  // which give exactly one row even when nothing matches, so they can index the result without
  // testing its size.
  std::vector<std::int64_t> figures;
  forEachRow(session, sql, arguments, [&figures](std::vector<SqlValue>& row) {
    for (const SqlValue& value : row) figures.push_back(integerValue(value));
  });
  return figures;
}

// The first row's first value as a real (0 for NULL).
double profitReal(SqliteSession& session, const QString& sql, const std::vector<SqlValue>& arguments) {
  // Stays 0 when the statement gives no row. The caller's TOTAL gives one row in any case, with
  // 0.0 rather than NULL over nothing.
  double figure = 0;
  forEachRow(session, sql, arguments, [&figure](std::vector<SqlValue>& row) { figure = realValue(row[0]); });
  return figure;
}

}  // namespace

// Fills the summary from five separate statements. Sales and sold costs join stored summary rows
// with rows read from the bills themselves; returns and expenses are read straight from their
// tables. The session has to show the same data to all five, or the figures will not belong
// together.
ProfitSummary BillReads::profitInRange(SqliteSession& session, const ReportRange& range) {
  ProfitSummary summary;
  // The two sides of the union must match column by column: a bill read directly counts as 1
  // beside a bucket's count of bills, and its total less tax stands beside net_sales.
  forEachRow(session,
             QStringLiteral("SELECT SUM(bills), SUM(net_sales) FROM (SELECT bills, net_sales FROM sales_quarter_hours "
                            "WHERE %1 UNION ALL %2)")
                 .arg(SummarySplit::bucketTest(QStringLiteral("quarter")),
                      SummarySplit::countedBills(QStringLiteral("1, %1 - %2").arg(
                          paiseOf(QStringLiteral("b.total_amount")), paiseOf(QStringLiteral("b.tax_amount"))))),
             SummarySplit(range, kSalesQuarterSeconds).arguments(), [&summary](std::vector<SqlValue>& row) {
               summary.billCount = integerValue(row[0]);
               summary.netSales = Money::fromPaise(integerValue(row[1]));
             });

  // Costs as price presets store them keep fractions of a paisa: each line's cost is summed to a millionth of a
  // rupee and the cost of goods rounded once.
  std::int64_t soldCostMillionths = 0;
  // A line without a cost price adds 0 to the cost and 1 to costless, as IS NULL yields 1 or 0 in
  // SQLite. The sum of that second column is therefore the number of such lines.
  forEachRow(session,
             QStringLiteral("SELECT SUM(cost), SUM(costless) FROM (SELECT cost, costless FROM sales_line_days WHERE %1 "
                            "UNION ALL %2)")
                 .arg(SummarySplit::bucketTest(QStringLiteral("day")), SummarySplit::countedLines([](int) {
                        return QStringLiteral("COALESCE(%1, 0), l.cost_price IS NULL")
                            .arg(millionthsOf(QStringLiteral("l.cost_price * l.quantity")));
                      })),
             SummarySplit(range, kSalesDaySeconds).arguments(), [&](std::vector<SqlValue>& row) {
               soldCostMillionths = integerValue(row[0]);
               summary.missing = integerValue(row[1]);
             });
  // Back to rupees but still unrounded, because the returned cost has to come off before the one
  // rounding to paise.
  const double soldCost = static_cast<double>(soldCostMillionths) / 1e6;

  // Returns are picked by their own time, not by that of the bill they refer to, so goods sold
  // before the range and returned within it lower this range's figures. Both statements below name
  // sales_returns r for this text to fit.
  const QString returnsInRange = QStringLiteral("r.return_date_time >= ? AND r.return_date_time < ?");
  // One branch of arguments, as the statement holds a single pair of bounds. The tax comes off
  // each refund inside the SUM, matching the net sales it is later subtracted from.
  const std::vector<std::int64_t> refunds = profitFigures(
      session,
      QStringLiteral("SELECT SUM(%1 - %2) FROM sales_returns r WHERE %3")
          .arg(paiseOf(QStringLiteral("r.refund_total")), paiseOf(QStringLiteral("r.refund_tax")), returnsInRange),
      rangeArguments(range, 1));
  summary.returnsNet = Money::fromPaise(refunds[0]);

  // A returned line costs what its sold line cost, live or archived; else the item's cost now; else nothing.
  const double returnedCost = profitReal(
      session,
      QStringLiteral(
          "SELECT TOTAL(qty * unit_cost) FROM (SELECT ri.quantity AS qty, COALESCE("
          "(SELECT bi.cost_price FROM bill_items bi WHERE bi.bill_id = r.original_bill_id "
          "AND bi.item_name = ri.item_name AND bi.cost_price IS NOT NULL ORDER BY bi.id LIMIT 1), "
          "(SELECT abi.cost_price FROM archived_bill_items abi WHERE abi.bill_id = r.original_bill_id "
          "AND abi.item_name = ri.item_name AND abi.cost_price IS NOT NULL ORDER BY abi.id LIMIT 1), "
          "i.cost_price, 0) AS unit_cost FROM sales_return_items ri JOIN sales_returns r ON r.id = ri.return_id "
          "LEFT JOIN items i ON i.id = ri.item_id WHERE %1)")
          .arg(returnsInRange),
      rangeArguments(range, 1));
  // The difference can fall below zero when the goods returned in the range cost more than those
  // sold in it.
  summary.cogs = Money::clampedFromRupees(soldCost - returnedCost);

  // expense_date is compared with the same Unix-second bounds as the bills, the end excluded.
  const std::vector<std::int64_t> spent = profitFigures(
      session,
      QStringLiteral("SELECT SUM(%1) FROM expenses WHERE is_recurring = 0 AND expense_date >= ? AND expense_date < ?")
          .arg(paiseOf(QStringLiteral("amount"))),
      rangeArguments(range, 1));
  summary.expenses = Money::fromPaise(spent[0]);
  return summary;
}

InventoryTotals BillReads::inventoryTotals(SqliteSession& session) {
  // A NULL in unlimited_stock counts as tracked. All three conditional sums share this test, so
  // items of unlimited stock enter only the item count.
  const QString tracked = QStringLiteral("COALESCE(unlimited_stock, 0) = 0");
  // One pass over the active items gives all four figures. Out of stock means 0 or less and low
  // stock means above 0, so no item counts in both: with a threshold of 5, a stock of 3 is low and
  // a stock of 0 is out. The single bound value replaces a NULL threshold.
  const std::vector<std::int64_t> figures = profitFigures(
      session,
      QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN %1 AND stock_qty <= 0 THEN 1 ELSE 0 END), "
                     "SUM(CASE WHEN %1 AND stock_qty > 0 AND stock_qty <= COALESCE(low_stock_threshold, ?) "
                     "THEN 1 ELSE 0 END), SUM(CASE WHEN %1 AND stock_qty > 0 THEN %2 ELSE 0 END) "
                     "FROM items WHERE COALESCE(is_active, 1) != 0")
          .arg(tracked, paiseTimesQuantity(QStringLiteral("price"), QStringLiteral("stock_qty"))),
      {toSqlValue(kDefaultLowStockThreshold)});
  // The indexes follow the columns of the SELECT, not the order of the fields: out of stock is the
  // second column and low stock the third.
  return {.lowStockCount = figures[2],
          .outOfStockCount = figures[1],
          .totalItems = figures[0],
          .totalValuation = Money::fromPaise(figures[3])};
}

// Takes tracked, active items only, and a NULL in either column fails its test here. Equal stocks
// go by id, so the cut at the limit falls the same way on each read.
std::vector<Item> BillReads::itemsLowestStock(SqliteSession& session) {
  detail::TableRowsSink<ItemsTable> sink;
  session.select(QStringLiteral("SELECT * FROM items WHERE is_active = 1 AND unlimited_stock = 0 "
                                "ORDER BY stock_qty, id LIMIT ?"),
                 {toSqlValue(kLowestStockItems)}, sink);
  // A member of a local is not moved on return by itself; without the move the rows would be
  // copied.
  return std::move(sink.rows);
}

}  // namespace morvado
