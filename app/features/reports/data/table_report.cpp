#include "features/reports/data/table_report.h"

#include "features/billing/data/bill_repository.h"
#include "features/reports/data/bill_reads.h"
#include "features/reports/data/report_csv.h"
#include "features/reports/data/report_snapshot.h"

#include <algorithm>
#include <array>
#include <map>

namespace morvado {

namespace {

struct TableGroup {
  std::optional<QString> label;
  std::int64_t billCount = 0;
  Money sales;
  std::array<int, 24> billsPerHour{};
  std::vector<std::pair<QString, int>> waiters;  // in the order first met
  std::int64_t kotCount = 0;
};

std::optional<QString> tableLabelOf(const Bill& bill) {
  if (!bill.tableLabel) return std::nullopt;
  const QString label = bill.tableLabel->trimmed();
  if (label.isEmpty()) return std::nullopt;
  return label;
}

void countWaiter(TableGroup& group, const std::optional<QString>& staffName) {
  const QString name = staffName.value_or(QString()).trimmed();
  if (name.isEmpty()) return;
  const auto found = std::find_if(group.waiters.begin(), group.waiters.end(),
                                  [&name](const std::pair<QString, int>& waiter) { return waiter.first == name; });
  if (found == group.waiters.end()) {
    group.waiters.emplace_back(name, 1);
  } else {
    ++found->second;
  }
}

TableReportRow tableReportRowOf(TableGroup group, Money rangeTotal) {
  TableReportRow row{.tableLabel = std::move(group.label), .billCount = group.billCount, .sales = group.sales,
                     .kotCount = group.kotCount};
  if (!rangeTotal.isZero()) {
    row.shareOfSales = static_cast<double>(group.sales.paise()) / static_cast<double>(rangeTotal.paise());
  }
  const auto busiest = std::max_element(group.billsPerHour.begin(), group.billsPerHour.end());
  if (*busiest > 0) row.busiestHour = static_cast<int>(busiest - group.billsPerHour.begin());
  std::stable_sort(group.waiters.begin(), group.waiters.end(),
                   [](const std::pair<QString, int>& a, const std::pair<QString, int>& b) { return a.second > b.second; });
  for (const auto& [name, count] : group.waiters) row.waiterNames.push_back(name);
  return row;
}

// Always in quotes, inner quotes doubled; a text that a spreadsheet would run as a formula is guarded.
QString quotedCsvText(const QString& text) {
  QString inner = ReportCsv::text(text).written;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

}  // namespace

Money TableReportRow::averageBill() const { return billCount > 0 ? sales.timesRatio(1, billCount) : Money(); }

std::vector<TableReportRow> buildTableReport(const std::vector<Bill>& bills, const std::vector<KotTicket>& kotTickets) {
  std::map<std::int64_t, std::vector<const KotTicket*>> ticketsByBill;
  for (const KotTicket& ticket : kotTickets) {
    if (ticket.billId) ticketsByBill[*ticket.billId].push_back(&ticket);
  }
  Money rangeTotal;
  std::vector<TableGroup> groups;
  std::map<std::optional<QString>, std::size_t> groupIndex;
  for (const Bill& bill : bills) {
    if (bill.status == QString::fromLatin1(kVoidedBillStatus)) continue;
    const Money total = Money::fromRupees(bill.totalAmount);
    rangeTotal += total;
    const std::optional<QString> label = tableLabelOf(bill);
    const auto [slot, added] = groupIndex.try_emplace(label, groups.size());
    if (added) groups.push_back({.label = label});
    TableGroup& group = groups[slot->second];
    ++group.billCount;
    group.sales += total;
    ++group.billsPerHour[static_cast<std::size_t>(bill.billDateTime.toLocalTime().time().hour())];
    if (const auto tickets = ticketsByBill.find(bill.id); tickets != ticketsByBill.end()) {
      for (const KotTicket* ticket : tickets->second) {
        ++group.kotCount;
        countWaiter(group, ticket->staffName);
      }
    }
  }
  std::vector<TableReportRow> rows;
  rows.reserve(groups.size());
  for (TableGroup& group : groups) rows.push_back(tableReportRowOf(std::move(group), rangeTotal));
  std::stable_sort(rows.begin(), rows.end(), [](const TableReportRow& a, const TableReportRow& b) {
    if (a.tableLabel.has_value() != b.tableLabel.has_value()) return a.tableLabel.has_value();
    return a.sales > b.sales;
  });
  return rows;
}

Task<std::vector<TableReportRow>> tableReportInRange(DatabaseExecutor executor, ReportRange range) {
  return readInSnapshot<std::vector<TableReportRow>>(std::move(executor), [range](SqliteSession& session) {
    const std::vector<Bill> bills = BillReads::billsInDateRange(session, range);
    if (bills.empty()) return std::vector<TableReportRow>{};
    std::vector<std::int64_t> ids;
    ids.reserve(bills.size());
    for (const Bill& bill : bills) ids.push_back(bill.id);
    return buildTableReport(bills, BillReads::kotTicketsForBills(session, ids));
  });
}

QString tableReportCsv(const std::vector<TableReportRow>& rows) {
  QStringList lines{QStringLiteral("Table,Bills,Sales,Average bill,Share %,Busiest hour,KOTs,Waiters")};
  for (const TableReportRow& row : rows) {
    const QString label = row.tableLabel ? quotedCsvText(*row.tableLabel) : u'"' + kCounterTableLabel + u'"';
    lines.push_back(QStringList{label, QString::number(row.billCount), QString::fromStdString(row.sales.decimalText()),
                                QString::fromStdString(row.averageBill().decimalText()),
                                QString::number(row.shareOfSales * 100, 'f', 1),
                                u'"' + busiestHourText(row.busiestHour) + u'"', QString::number(row.kotCount),
                                quotedCsvText(row.waiterNames.join(QStringLiteral(", ")))}
                        .join(u','));
  }
  return lines.join(u'\n');
}

QString busiestHourText(std::optional<int> hour) {
  if (!hour) return QStringLiteral("—");
  const int onClock = *hour % 12 == 0 ? 12 : *hour % 12;
  return QString::number(onClock) + (*hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace morvado
