// The sales figures of BillReads.
#include "features/reports/data/bill_reads.h"

#include "core/database/sales_summary.h"
#include "features/billing/data/stored_bill_lines.h"
#include "features/reports/data/report_snapshot.h"
#include "features/reports/data/report_values.h"
#include "features/reports/data/sales_summary_split.h"

#include <QHash>

#include <algorithm>

namespace morvado {

namespace {

double quantityFromThousandths(std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }

// The HSN summary's sums of one code.
struct HsnSums {
  std::int64_t quantity = 0;  // thousandths
  Money taxable;
  Money tax;
  Money value;
  double rates = 0;
  std::int64_t lines = 0;
};

struct HsnBillLine {
  QString hsn;
  std::int64_t quantity;
};

}  // namespace

std::vector<DayRevenue> BillReads::dateWiseRevenue(SqliteSession& session, const ReportRange& range) {
  const LocalDays days(range);
  std::vector<Money> revenue(days.size());
  std::vector<bool> sold(days.size());
  // A quarter hour lies in one local day unless a day of the zone starts inside one.
  const SummarySplit split = days.startOnMultiplesOf(kSalesQuarterSeconds)
                                 ? SummarySplit(range, kSalesQuarterSeconds)
                                 : SummarySplit::billsOnly(range);
  forEachRow(session,
             QStringLiteral("SELECT quarter * %1, revenue FROM sales_quarter_hours WHERE %2 UNION ALL %3")
                 .arg(QString::number(kSalesQuarterSeconds), SummarySplit::bucketTest(QStringLiteral("quarter")),
                      SummarySplit::countedBills(QStringLiteral("b.bill_date_time, ") +
                                                 paiseOf(QStringLiteral("b.total_amount")))),
             split.arguments(), [&](std::vector<SqlValue>& row) {
               const std::size_t day = days.indexOf(integerValue(row[0]));
               revenue[day] += Money::fromPaise(integerValue(row[1]));
               sold[day] = true;
             });
  std::vector<DayRevenue> rows;
  for (std::size_t day = 0; day < days.size(); ++day) {
    if (sold[day]) rows.push_back({days.date(day), revenue[day]});
  }
  return rows;
}

RevenueAndCount BillReads::revenueAndCount(SqliteSession& session, const ReportRange& range) {
  RevenueAndCount result;
  forEachRow(session,
             QStringLiteral("SELECT SUM(bills), SUM(revenue) FROM (SELECT bills, revenue FROM sales_quarter_hours "
                            "WHERE %1 UNION ALL %2)")
                 .arg(SummarySplit::bucketTest(QStringLiteral("quarter")),
                      SummarySplit::countedBills(QStringLiteral("1, ") + paiseOf(QStringLiteral("b.total_amount")))),
             SummarySplit(range, kSalesQuarterSeconds).arguments(), [&result](std::vector<SqlValue>& row) {
               result.billCount = integerValue(row[0]);
               result.totalRevenue = Money::fromPaise(integerValue(row[1]));
             });
  return result;
}

std::vector<TopItemSalesRow> BillReads::topItemsByRevenue(SqliteSession& session, const ReportRange& range, int limit) {
  std::vector<SqlValue> arguments = SummarySplit(range, kSalesDaySeconds).arguments();
  arguments.push_back(toSqlValue(limit));
  const QString endLines = QStringLiteral("l.item_name, %1, %2")
                               .arg(thousandthsOf(QStringLiteral("l.quantity")), paiseOf(QStringLiteral("l.total")));
  std::vector<TopItemSalesRow> rows;
  forEachRow(session,
             QStringLiteral("SELECT item_name, SUM(quantity), SUM(revenue) AS total FROM (SELECT item_name, quantity, "
                            "revenue FROM sales_line_days WHERE %1 UNION ALL %2) GROUP BY item_name "
                            "ORDER BY total DESC, item_name LIMIT ?")
                 .arg(SummarySplit::bucketTest(QStringLiteral("day")),
                      SummarySplit::countedLines([&endLines](int) { return endLines; })),
             arguments, [&rows](std::vector<SqlValue>& row) {
               rows.push_back({textValue(row[0]).value_or(QString()), quantityFromThousandths(integerValue(row[1])),
                               Money::fromPaise(integerValue(row[2]))});
             });
  return rows;
}

std::optional<QString> BillReads::topItemNameByRevenue(SqliteSession& session, const ReportRange& range) {
  const std::vector<TopItemSalesRow> top = topItemsByRevenue(session, range, 1);
  if (top.empty()) return std::nullopt;
  return top.front().itemName;
}

std::vector<TenderTotal> BillReads::tenderBreakdown(SqliteSession& session, const ReportRange& range) {
  std::vector<TenderTotal> tenders;
  // Modes equal once their blanks at both ends are gone are one tender; a blank mode is none.
  forEachRow(session,
             QStringLiteral("SELECT mode, SUM(bills), SUM(revenue) AS total FROM (SELECT payment_mode AS mode, bills, "
                            "revenue FROM sales_quarter_hours WHERE %1 UNION ALL %2) WHERE mode IS NOT NULL AND "
                            "mode != '' GROUP BY mode ORDER BY total DESC, mode")
                 .arg(SummarySplit::bucketTest(QStringLiteral("quarter")),
                      SummarySplit::countedBills(QStringLiteral("TRIM(b.payment_mode, char(32, 9, 10, 13)), 1, ") +
                                                 paiseOf(QStringLiteral("b.total_amount")))),
             SummarySplit(range, kSalesQuarterSeconds).arguments(), [&tenders](std::vector<SqlValue>& row) {
               tenders.push_back({textValue(row[0]).value_or(QString()), integerValue(row[1]),
                                  Money::fromPaise(integerValue(row[2]))});
             });
  return tenders;
}

std::vector<CategorySales> BillReads::categoryWiseSales(SqliteSession& session, const ReportRange& range) {
  // Lines count under their item's current category; custom lines (item 0 in the summary) and lines of items or
  // categories that are gone have none.
  const QString sql =
      QStringLiteral(
          "SELECT c.name, SUM(lines.revenue) AS total, MIN(lines.archived) AS archived FROM (SELECT item_id, revenue, "
          "archived FROM sales_line_days WHERE %1 UNION ALL %2) AS lines JOIN items i ON i.id = lines.item_id "
          "JOIN categories c ON c.id = i.category_id GROUP BY c.name ORDER BY archived, total DESC, c.name")
          .arg(SummarySplit::bucketTest(QStringLiteral("day")), SummarySplit::countedLines([](int archived) {
                 return QStringLiteral("l.item_id, %1, %2").arg(paiseOf(QStringLiteral("l.total"))).arg(archived);
               }));
  std::vector<CategorySales> rows;
  forEachRow(session, sql, SummarySplit(range, kSalesDaySeconds).arguments(), [&rows](std::vector<SqlValue>& row) {
    rows.push_back({textValue(row[0]).value_or(QString()), Money::fromPaise(integerValue(row[1]))});
  });
  return rows;
}

std::vector<HsnSummaryRow> BillReads::hsnSummaryInRange(SqliteSession& session, const ReportRange& range) {
  QHash<QString, HsnSums> byCode;
  std::vector<QString> codes;  // first seen first

  std::optional<std::int64_t> billId;
  Bill bill;
  std::vector<BillItem> lines;
  std::vector<HsnBillLine> details;
  // Each line as its bill stored it: its part of the bill's total and tax, so the summary's tax is the bills'.
  const auto addBill = [&] {
    const BillGstShares shares = storedBillGst(bill, lines, GstSupply::unknown);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto found = byCode.find(details[i].hsn);
      if (found == byCode.end()) {
        found = byCode.insert(details[i].hsn, {});
        codes.push_back(details[i].hsn);
      }
      HsnSums& sums = *found;
      sums.quantity += details[i].quantity;
      sums.taxable += shares.lines[i].taxable;
      sums.tax += shares.lines[i].tax;
      sums.value += shares.lines[i].total;
      sums.rates += lines[i].taxPercent;
      ++sums.lines;
    }
    lines.clear();
    details.clear();
  };
  // Each table's lines by bill, so a bill's lines arrive together and are valued as one bill: the bills in the
  // order of their date index, each one's lines in the order of theirs, so nothing is sorted.
  for (const auto& [lineTable, billTable] : {std::pair{"bill_items", "bills"}, std::pair{"archived_bill_items", "archived_bills"}}) {
    forEachRow(
        session,
        QStringLiteral("SELECT b.id, b.total_amount, b.tax_amount, l.total, l.tax_percent, l.hsn_code, %1, l.item_price, "
                       "l.quantity, l.discount_percent, l.discount_amount FROM %2 b CROSS JOIN %3 l ON l.bill_id = b.id "
                       "WHERE b.bill_date_time >= ? AND b.bill_date_time < ? AND %4 ORDER BY b.bill_date_time, b.id, l.id")
            .arg(thousandthsOf(QStringLiteral("COALESCE(l.stock_qty, l.quantity)")), QLatin1String(billTable),
                 QLatin1String(lineTable), countedBill(QStringLiteral("b"))),
        rangeArguments(range, 1), [&](std::vector<SqlValue>& row) {
          const std::int64_t id = integerValue(row[0]);
          if (billId != id) {
            if (billId) addBill();
            billId = id;
            bill = Bill{.totalAmount = realValue(row[1]), .taxAmount = realValue(row[2])};
          }
          lines.push_back(BillItem{.itemPrice = realValue(row[7]),
                                   .taxPercent = realValue(row[4]),
                                   .discountPercent = realValue(row[9]),
                                   .discountAmount = realValue(row[10]),
                                   .quantity = realValue(row[8]),
                                   .total = realValue(row[3])});
          QString hsn = textValue(row[5]).value_or(QString()).trimmed();
          details.push_back({hsn.isEmpty() ? QStringLiteral("Unassigned") : std::move(hsn), integerValue(row[6])});
        });
    if (billId) addBill();
    billId.reset();
  }

  std::vector<HsnSummaryRow> rows;
  rows.reserve(codes.size());
  for (const QString& code : codes) {
    const HsnSums& sums = byCode[code];
    rows.push_back({code, quantityFromThousandths(sums.quantity), sums.taxable, sums.tax, sums.value,
                    sums.rates / static_cast<double>(sums.lines)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const HsnSummaryRow& a, const HsnSummaryRow& b) {
    if (a.finalTotal != b.finalTotal) return a.finalTotal > b.finalTotal;
    return a.hsnCode < b.hsnCode;
  });
  return rows;
}

std::int64_t BillReads::modifiedBillCount(SqliteSession& session, const ReportRange& range) {
  std::int64_t count = 0;
  const QString where = QStringLiteral("WHERE bill_date_time >= ? AND bill_date_time < ? AND is_modified != 0");
  forEachRow(session,
             QStringLiteral("SELECT COUNT(*) FROM (SELECT id FROM bills %1 UNION ALL SELECT id FROM archived_bills %1)")
                 .arg(where),
             rangeArguments(range), [&count](std::vector<SqlValue>& row) { count = integerValue(row[0]); });
  return count;
}

}  // namespace morvado
