// The sales figures of BillReads.
#include "features/reports/data/bill_reads.h"

#include "core/database/read_snapshot.h"
#include "core/database/sales_summary.h"
#include "domain/stored_bill_lines.h"
#include "features/reports/data/report_values.h"
#include "features/reports/data/sales_summary_split.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace morvado {

namespace {

double quantityFromThousandths(std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }

struct ItemSums {
  std::int64_t quantity = 0;  // thousandths
  Money revenue;
};

struct CategorySums {
  Money revenue;
  bool live = false;  // sold on a live bill, not only on archived ones
};

// Texts in the order SQLite sorts them by default: by their UTF-8 bytes.
bool sqlTextOrder(const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); }

struct HsnBillLine {
  QString hsn;
  std::int64_t quantity;  // thousandths
  std::int64_t rate;      // thousandths of a percent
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
  // Summed by name here: a GROUP BY of SQL would sort every row of the range by name first.
  QHash<QString, ItemSums> byName;
  forEachRow(session,
             QStringLiteral("SELECT item_name, quantity, revenue FROM sales_line_days WHERE %1 UNION ALL %2")
                 .arg(SummarySplit::bucketTest(QStringLiteral("day")), SummarySplit::countedLines([](int) {
                        return QStringLiteral("l.item_name, %1, %2")
                            .arg(thousandthsOf(QStringLiteral("l.quantity")), paiseOf(QStringLiteral("l.total")));
                      })),
             SummarySplit(range, kSalesDaySeconds).arguments(), [&byName](std::vector<SqlValue>& row) {
               ItemSums& sums = byName[textValue(row[0]).value_or(QString())];
               sums.quantity += integerValue(row[1]);
               sums.revenue += Money::fromPaise(integerValue(row[2]));
             });
  std::vector<TopItemSalesRow> rows;
  rows.reserve(static_cast<std::size_t>(byName.size()));
  for (auto sums = byName.cbegin(); sums != byName.cend(); ++sums) {
    rows.push_back({sums.key(), quantityFromThousandths(sums->quantity), sums->revenue});
  }
  std::sort(rows.begin(), rows.end(), [](const TopItemSalesRow& a, const TopItemSalesRow& b) {
    if (a.revenue != b.revenue) return a.revenue > b.revenue;
    return sqlTextOrder(a.itemName, b.itemName);
  });
  if (limit >= 0 && rows.size() > static_cast<std::size_t>(limit)) rows.resize(static_cast<std::size_t>(limit));
  return rows;
}

std::optional<QString> BillReads::topItemNameByRevenue(SqliteSession& session, const ReportRange& range) {
  const std::vector<TopItemSalesRow> top = topItemsByRevenue(session, range, 1);
  if (top.empty()) return std::nullopt;
  return top.front().itemName;
}

std::vector<TenderTotal> BillReads::tenderBreakdown(SqliteSession& session, const ReportRange& range) {
  // Modes equal once their blanks at both ends are gone are one tender (the summary keeps them trimmed); a blank
  // mode is none. Summed here rather than by a GROUP BY, which would sort every row of the range first.
  QHash<QString, TenderTotal> byMode;
  forEachRow(session,
             QStringLiteral("SELECT payment_mode, bills, revenue FROM sales_quarter_hours WHERE %1 UNION ALL %2")
                 .arg(SummarySplit::bucketTest(QStringLiteral("quarter")),
                      SummarySplit::countedBills(QStringLiteral("TRIM(b.payment_mode, char(32, 9, 10, 13)), 1, ") +
                                                 paiseOf(QStringLiteral("b.total_amount")))),
             SummarySplit(range, kSalesQuarterSeconds).arguments(), [&byMode](std::vector<SqlValue>& row) {
               std::optional<QString> mode = textValue(row[0]);
               if (!mode || mode->isEmpty()) return;
               TenderTotal& tender = byMode[*mode];
               tender.paymentMode = std::move(*mode);
               tender.count += integerValue(row[1]);
               tender.total += Money::fromPaise(integerValue(row[2]));
             });
  std::vector<TenderTotal> tenders(byMode.cbegin(), byMode.cend());
  std::sort(tenders.begin(), tenders.end(), [](const TenderTotal& a, const TenderTotal& b) {
    if (a.total != b.total) return a.total > b.total;
    return sqlTextOrder(a.paymentMode, b.paymentMode);
  });
  return tenders;
}

std::vector<CategorySales> BillReads::categoryWiseSales(SqliteSession& session, const ReportRange& range) {
  // By item first; custom lines (item 0 in the summary, none on a bill) have no category.
  std::unordered_map<std::int64_t, CategorySums> byItem;
  forEachRow(session,
             QStringLiteral("SELECT item_id, revenue, archived FROM sales_line_days WHERE %1 UNION ALL %2")
                 .arg(SummarySplit::bucketTest(QStringLiteral("day")), SummarySplit::countedLines([](int archived) {
                        return QStringLiteral("l.item_id, %1, %2").arg(paiseOf(QStringLiteral("l.total"))).arg(archived);
                      })),
             SummarySplit(range, kSalesDaySeconds).arguments(), [&byItem](std::vector<SqlValue>& row) {
               const std::int64_t item = integerValue(row[0]);
               if (item == 0) return;
               CategorySums& sums = byItem[item];
               sums.revenue += Money::fromPaise(integerValue(row[1]));
               sums.live = sums.live || integerValue(row[2]) == 0;
             });
  // Then by the items' current categories: lines of items or categories that are gone count nowhere.
  std::map<QString, CategorySums> byCategory;
  if (!byItem.empty()) {
    forEachRow(session, QStringLiteral("SELECT i.id, c.name FROM items i JOIN categories c ON c.id = i.category_id"),
               {}, [&](std::vector<SqlValue>& row) {
                 const auto sold = byItem.find(integerValue(row[0]));
                 if (sold == byItem.end()) return;
                 CategorySums& sums = byCategory[textValue(row[1]).value_or(QString())];
                 sums.revenue += sold->second.revenue;
                 sums.live = sums.live || sold->second.live;
               });
  }
  std::vector<std::pair<QString, CategorySums>> sorted(byCategory.begin(), byCategory.end());
  // Categories of live sales first, then those only in archived ones; each part by revenue, then name.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second.live != b.second.live) return a.second.live;
    if (a.second.revenue != b.second.revenue) return a.second.revenue > b.second.revenue;
    return sqlTextOrder(a.first, b.first);
  });
  std::vector<CategorySales> rows;
  rows.reserve(sorted.size());
  for (const auto& [name, sums] : sorted) rows.push_back({name, sums.revenue});
  return rows;
}

HsnSums BillReads::hsnSumsInRange(SqliteSession& session, const ReportRange& range) {
  HsnSums byCode;

  std::optional<std::int64_t> billId;
  Money billTotal;
  Money billTax;
  BillItem stored;  // one line at a time, as the bill stored it
  std::vector<StoredLine> lines;
  std::vector<HsnBillLine> details;
  // Each line as its bill stored it: its part of the bill's total and tax, so the summary's tax is the bills'.
  const auto addBill = [&] {
    const BillGstShares shares = billGstShares(lines, billTotal, billTax, GstSupply::unknown);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      HsnCodeSums& sums = byCode[details[i].hsn];
      sums.quantity += details[i].quantity;
      sums.taxable += shares.lines[i].taxable;
      sums.tax += shares.lines[i].tax;
      sums.value += shares.lines[i].total;
      sums.rates += details[i].rate;
      ++sums.lines;
    }
    lines.clear();
    details.clear();
  };
  // Each table's lines by bill, so a bill's lines arrive together and are valued as one bill: the bills in the
  // order of their date index, each one's lines in the order of theirs, so nothing is sorted.
  for (const auto& [lineTable, billTable] :
       {std::pair{"bill_items", "bills"}, std::pair{"archived_bill_items", "archived_bills"}}) {
    forEachRow(
        session,
        QStringLiteral("SELECT b.id, b.total_amount, b.tax_amount, l.total, l.tax_percent, l.hsn_code, %1, "
                       "l.item_price, l.quantity, l.discount_percent, l.discount_amount FROM %2 b CROSS JOIN %3 l "
                       "ON l.bill_id = b.id WHERE b.bill_date_time >= ? AND b.bill_date_time < ? AND %4 "
                       "ORDER BY b.bill_date_time, b.id, l.id")
            .arg(thousandthsOf(QStringLiteral("COALESCE(l.stock_qty, l.quantity)")), QLatin1String(billTable),
                 QLatin1String(lineTable), countedBill(QStringLiteral("b"))),
        rangeArguments(range, 1), [&](std::vector<SqlValue>& row) {
          const std::int64_t id = integerValue(row[0]);
          if (billId != id) {
            if (billId) addBill();
            billId = id;
            billTotal = Money::clampedFromRupees(realValue(row[1]));
            billTax = Money::clampedFromRupees(realValue(row[2]));
          }
          stored.itemPrice = realValue(row[7]);
          stored.taxPercent = realValue(row[4]);
          stored.discountPercent = realValue(row[9]);
          stored.discountAmount = realValue(row[10]);
          stored.quantity = realValue(row[8]);
          stored.total = realValue(row[3]);
          lines.push_back(storedLine(stored));
          QString hsn = textValue(row[5]).value_or(QString()).trimmed();
          details.push_back({hsn.isEmpty() ? QStringLiteral("Unassigned") : std::move(hsn), integerValue(row[6]),
                             std::llround(stored.taxPercent * 1000)});
        });
    if (billId) addBill();
    billId.reset();
  }

  return byCode;
}

std::vector<HsnSummaryRow> BillReads::hsnSummaryInRange(SqliteSession& session, const ReportRange& range) {
  return hsnSummaryRows(hsnSumsInRange(session, range));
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
