#include "features/reports/data/table_report.h"

#include "core/database/read_snapshot.h"
#include "domain/report_csv.h"
#include "features/billing/data/bill_repository.h"
#include "features/reports/data/report_values.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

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

// What the report needs of a bill.
struct TableBill {
  std::int64_t id = 0;
  std::int64_t seconds = 0;
  Money total;
  std::optional<QString> label;  // trimmed; none when blank
};

std::optional<QString> trimmedLabel(const std::optional<QString>& stored) {
  if (!stored) return std::nullopt;
  QString label = stored->trimmed();
  if (label.isEmpty()) return std::nullopt;
  return label;
}

// The register's local hour of a second. Every time zone's offset and its changes fall on whole quarter hours, so
// a quarter hour has one local hour: it is worked out once per quarter hour rather than once per bill.
class LocalHours {
 public:
  int hourOf(std::int64_t seconds) {
    const std::int64_t quarter = seconds >= 0 ? seconds / kQuarter : (seconds - kQuarter + 1) / kQuarter;
    const auto [slot, added] = hours_.try_emplace(quarter, 0);
    if (added) slot->second = QDateTime::fromSecsSinceEpoch(quarter * kQuarter).toLocalTime().time().hour();
    return slot->second;
  }

 private:
  static constexpr std::int64_t kQuarter = 15 * 60;
  std::unordered_map<std::int64_t, int> hours_;
};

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

namespace {

// The tables' groups of a part of the range, in the order first met (newest bill first), and the total of all its
// counted bills.
struct TableGroups {
  Money rangeTotal;
  std::vector<TableGroup> groups;
};

// `bills` newest first, voided ones left out; `staffByBill` each bill's tickets' staff names in ticket order.
TableGroups tableGroupsOf(const std::vector<TableBill>& bills,
                          const std::unordered_map<std::int64_t, std::vector<std::optional<QString>>>& staffByBill) {
  TableGroups sums;
  std::map<std::optional<QString>, std::size_t> groupIndex;
  LocalHours hours;
  for (const TableBill& bill : bills) {
    sums.rangeTotal += bill.total;
    const auto [slot, added] = groupIndex.try_emplace(bill.label, sums.groups.size());
    if (added) sums.groups.push_back({.label = bill.label});
    TableGroup& group = sums.groups[slot->second];
    ++group.billCount;
    group.sales += bill.total;
    ++group.billsPerHour[static_cast<std::size_t>(hours.hourOf(bill.seconds))];
    if (const auto staff = staffByBill.find(bill.id); staff != staffByBill.end()) {
      for (const std::optional<QString>& name : staff->second) {
        ++group.kotCount;
        countWaiter(group, name);
      }
    }
  }
  return sums;
}

// Adds the groups of an older part of the range after those of `newer`: what was first met in the newer part stays
// first.
void addOlderGroups(TableGroups& newer, TableGroups older) {
  newer.rangeTotal += older.rangeTotal;
  for (TableGroup& group : older.groups) {
    const auto same = std::find_if(newer.groups.begin(), newer.groups.end(),
                                   [&group](const TableGroup& kept) { return kept.label == group.label; });
    if (same == newer.groups.end()) {
      newer.groups.push_back(std::move(group));
      continue;
    }
    same->billCount += group.billCount;
    same->sales += group.sales;
    for (std::size_t hour = 0; hour < group.billsPerHour.size(); ++hour) {
      same->billsPerHour[hour] += group.billsPerHour[hour];
    }
    for (const auto& [name, tickets] : group.waiters) {
      const auto waiter = std::find_if(same->waiters.begin(), same->waiters.end(),
                                       [&name](const std::pair<QString, int>& kept) { return kept.first == name; });
      if (waiter == same->waiters.end()) {
        same->waiters.emplace_back(name, tickets);
      } else {
        waiter->second += tickets;
      }
    }
    same->kotCount += group.kotCount;
  }
}

std::vector<TableReportRow> tableReportOf(TableGroups sums) {
  std::vector<TableReportRow> rows;
  rows.reserve(sums.groups.size());
  for (TableGroup& group : sums.groups) rows.push_back(tableReportRowOf(std::move(group), sums.rangeTotal));
  std::stable_sort(rows.begin(), rows.end(), [](const TableReportRow& a, const TableReportRow& b) {
    if (a.tableLabel.has_value() != b.tableLabel.has_value()) return a.tableLabel.has_value();
    return a.sales > b.sales;
  });
  return rows;
}

// The groups of the range's counted bills and their tickets, read in one snapshot.
TableGroups tableGroupsIn(SqliteSession& session, const ReportRange& range) {
  // Only the columns the report sums, newest bill first (the two tables merged by their date index).
  std::vector<TableBill> bills;
  forEachRow(session,
             countedBillsUnion(QStringLiteral("b.id, b.bill_date_time, b.total_amount, b.table_label")) +
                 QStringLiteral(" ORDER BY 2 DESC, 1 DESC"),
             rangeArguments(range), [&bills](std::vector<SqlValue>& row) {
               bills.push_back({.id = integerValue(row[0]),
                                .seconds = integerValue(row[1]),
                                .total = Money::fromRupees(realValue(row[2])),
                                .label = trimmedLabel(textValue(row[3]))});
             });
  if (bills.empty()) return {};
  // The tickets billed into the range's counted bills: each bill's through their bill id's index, rather than
  // a list of every bill id of the range made first.
  std::unordered_map<std::int64_t, std::vector<std::optional<QString>>> staffByBill;
  forEachRow(session,
             QStringLiteral("SELECT bill_id, staff_name FROM (SELECT k.id, k.bill_id, k.staff_name FROM bills b "
                            "CROSS JOIN kot_tickets k ON k.bill_id = b.id WHERE %1 UNION ALL SELECT k.id, k.bill_id, "
                            "k.staff_name FROM archived_bills b CROSS JOIN kot_tickets k ON k.bill_id = b.id WHERE %1) "
                            "ORDER BY id")
                 .arg(QStringLiteral("b.bill_date_time >= ? AND b.bill_date_time < ? AND ") +
                      countedBill(QStringLiteral("b"))),
             rangeArguments(range), [&staffByBill](std::vector<SqlValue>& row) {
               staffByBill[integerValue(row[0])].push_back(textValue(row[1]));
             });
  return tableGroupsOf(bills, staffByBill);
}

}  // namespace

std::vector<TableReportRow> buildTableReport(const std::vector<Bill>& bills, const std::vector<KotTicket>& kotTickets) {
  std::unordered_map<std::int64_t, std::vector<std::optional<QString>>> staffByBill;
  for (const KotTicket& ticket : kotTickets) {
    if (ticket.billId) staffByBill[*ticket.billId].push_back(ticket.staffName);
  }
  std::vector<TableBill> counted;
  counted.reserve(bills.size());
  for (const Bill& bill : bills) {
    if (bill.status == QString::fromLatin1(kVoidedBillStatus)) continue;
    counted.push_back({.id = bill.id,
                       .seconds = bill.billDateTime.toSecsSinceEpoch(),
                       .total = Money::fromRupees(bill.totalAmount),
                       .label = trimmedLabel(bill.tableLabel)});
  }
  return tableReportOf(tableGroupsOf(counted, staffByBill));
}

Task<std::vector<TableReportRow>> tableReportInRange(ReportReaders readers, ReportRange range) {
  // The later half holds the newer bills, which the report meets first.
  Task<TableGroups> grouping = readInHalves<TableGroups>(std::move(readers), std::move(range), &tableGroupsIn,
                                                         [](TableGroups& earlier, TableGroups later) {
                                                           addOlderGroups(later, std::move(earlier));
                                                           earlier = std::move(later);
                                                         });
  co_return tableReportOf(co_await std::move(grouping));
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
