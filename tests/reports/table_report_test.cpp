#include "reports/sales_database.h"

#include "core/database/generated/kot_tickets_table.h"
#include "features/reports/data/table_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvado {

inline void PrintTo(const TableReportRow& row, std::ostream* out) {
  *out << row.tableLabel.value_or(QStringLiteral("(counter)")).toStdString() << ": " << row.billCount << " bills, "
       << row.sales.decimalText() << ", share " << row.shareOfSales << ", hour "
       << (row.busiestHour ? std::to_string(*row.busiestHour) : std::string("none")) << ", "
       << row.waiterNames.join(u'/').toStdString() << ", " << row.kotCount << " KOTs";
}

namespace testing {
namespace {

class TableReportTest : public SalesDatabaseTest {
 protected:
  // The register's own hours: the busiest hour is a local one.
  static QDateTime local(int day, int hour, int minute = 0) { return QDateTime(QDate(2025, 3, day), QTime(hour, minute)); }

  void addKot(std::int64_t billId, std::optional<QString> staffName) {
    KotTicketsCompanion ticket = KotTicketsCompanion::insert(++kotNo_, QStringLiteral("[]"));
    ticket.billId = billId;
    ticket.staffName = std::move(staffName);
    await(db->insert(db->kotTickets(), std::move(ticket)));
  }
  std::vector<TableReportRow> march() {
    return await(tableReportInRange(*db, ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31))));
  }

 private:
  std::int64_t kotNo_ = 0;
};

// Labels are trimmed into one table, blank labels go to the counter, a voided bill and its tickets count nowhere,
// archived bills count as live ones, and tables rank by sales with ties in the order first met (newest bill first).
TEST_F(TableReportTest, GroupsTheRangesBillsByTableWithTheirTicketsAndWaiters) {
  const std::int64_t lunch = addSale({.at = local(3, 13, 10), .lines = {{.total = 100}}, .tableLabel = "T1"});
  const std::int64_t late = addSale({.at = local(4, 13, 40), .lines = {{.total = 200}}, .tableLabel = " T1 "});
  const std::int64_t breakfast = addSale({.at = local(5, 9, 5), .lines = {{.total = 400}}, .tableLabel = "T1  "});
  const std::int64_t dinner = addSale({.at = local(6, 20), .lines = {{.total = 600}}, .tableLabel = "T2"});
  archive(dinner);
  const std::int64_t voided =
      addSale({.at = local(6, 21), .lines = {{.total = 999}}, .voided = true, .tableLabel = "T2"});
  addSale({.at = local(7, 11), .lines = {{.total = 300}}});
  addSale({.at = local(7, 11, 30), .lines = {{.total = 100}}, .tableLabel = "   "});
  addSale({.at = local(8, 19), .lines = {{.total = 600}}, .tableLabel = "T3"});
  const std::int64_t april = addSale({.at = local(31, 23, 59).addSecs(60), .lines = {{.total = 50}}, .tableLabel = "T1"});
  addKot(lunch, QStringLiteral("Ravi"));
  addKot(lunch, QStringLiteral("Ravi"));
  addKot(late, QStringLiteral("Meena"));
  addKot(breakfast, QStringLiteral(" Meena "));
  addKot(breakfast, QStringLiteral("  "));
  addKot(breakfast, std::nullopt);
  addKot(dinner, QStringLiteral("Arjun"));
  addKot(voided, QStringLiteral("Zed"));
  addKot(april, QStringLiteral("Zed"));

  const double total = 2300;  // every counted bill of March, the counter's included
  EXPECT_THAT(march(), ::testing::ElementsAre(
                           TableReportRow{.tableLabel = QStringLiteral("T1"), .billCount = 3, .sales = rupees("700"),
                                          .shareOfSales = 700 / total, .busiestHour = 13,
                                          .waiterNames = {QStringLiteral("Meena"), QStringLiteral("Ravi")},
                                          .kotCount = 6},
                           TableReportRow{.tableLabel = QStringLiteral("T3"), .billCount = 1, .sales = rupees("600"),
                                          .shareOfSales = 600 / total, .busiestHour = 19},
                           TableReportRow{.tableLabel = QStringLiteral("T2"), .billCount = 1, .sales = rupees("600"),
                                          .shareOfSales = 600 / total, .busiestHour = 20,
                                          .waiterNames = {QStringLiteral("Arjun")}, .kotCount = 1},
                           TableReportRow{.billCount = 2, .sales = rupees("400"), .shareOfSales = 400 / total,
                                          .busiestHour = 11}));
}

// Read in halves on both report readers, it is the report of all the range's bills at once: a table on both sides
// of the middle adds up, its waiters' tickets too, and what the newer half met first stays first on a tie.
TEST_F(TableReportTest, ReadInHalvesItIsTheReportOfAllTheBillsAtOnce) {
  const ReportRange range = ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31));
  const QDateTime middle = QDateTime::fromSecsSinceEpoch(halvesOf(range).second.fromSeconds());
  addKot(addSale({.at = local(2, 13), .lines = {{.total = 300}}, .tableLabel = "T2"}), QStringLiteral("Meena"));
  addKot(addSale({.at = local(3, 20), .lines = {{.total = 120}}, .tableLabel = "T1"}), QStringLiteral("Meena"));
  addKot(addSale({.at = middle.addSecs(-1), .lines = {{.total = 50}}, .tableLabel = "T1"}), QStringLiteral("Meena"));
  addKot(addSale({.at = middle, .lines = {{.total = 150}}, .tableLabel = "T1"}), QStringLiteral("Ravi"));
  addKot(addSale({.at = local(30, 20), .lines = {{.total = 300}}, .tableLabel = "T3"}), QStringLiteral("Arjun"));
  addSale({.at = local(20, 9), .lines = {{.total = 80}}});
  addSale({.at = local(5, 9), .lines = {{.total = 20}}});

  std::vector<Bill> bills = await(db->select(db->bills()).get());
  // Newest first, as the report meets them.
  std::sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.billDateTime > b.billDateTime; });
  const std::vector<KotTicket> tickets = await(db->select(db->kotTickets()).get());
  const std::vector<TableReportRow> whole = buildTableReport(bills, tickets);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0].tableLabel, QStringLiteral("T1"));
  EXPECT_EQ(whole[1].tableLabel, QStringLiteral("T3"));  // ties T2 at 300, and was met first
  EXPECT_EQ(whole[0].waiterNames, (QStringList{QStringLiteral("Meena"), QStringLiteral("Ravi")}));
  EXPECT_THAT(await(tableReportInRange({db->reports(), db->reportsBeside()}, range)), ::testing::ElementsAreArray(whole));
}

TEST_F(TableReportTest, ARangeWithoutBillsAsksForNoTickets) {
  addSale({.at = local(3, 13).addMonths(1), .lines = {{.total = 100}}, .tableLabel = "T1"});
  EXPECT_THAT(march(), ::testing::ElementsAre());
  for (const QString& statement : statements()) EXPECT_FALSE(statement.contains(QStringLiteral("JOIN kot_tickets")));
}

// The range's tickets are found through their bill's index, not by reading every ticket the shop ever sent.
TEST_F(TableReportTest, FindsTheRangesTicketsThroughTheirBillsIndex) {
  addKot(addSale({.at = local(3, 13), .lines = {{.total = 100}}, .tableLabel = "T1"}), QStringLiteral("Ravi"));
  ASSERT_EQ(march().at(0).kotCount, 1);
  const QStringList read = statements().filter(QStringLiteral("JOIN kot_tickets"));
  ASSERT_EQ(read.size(), 1);
  // The plan is the same whatever the range: every placeholder is left NULL.
  const std::vector<SqlValue> unbound(static_cast<std::size_t>(read.front().count(u'?')));
  QStringList plan;
  for (const QueryRow& step :
       await(db->customSelect(QStringLiteral("EXPLAIN QUERY PLAN ") + read.front(), unbound).get())) {
    plan << step.read<QString>(QStringLiteral("detail"));
  }
  EXPECT_THAT(plan.join(u'\n').toStdString(), ::testing::AllOf(::testing::HasSubstr("idx_kot_tickets_bill_id"),
                                                               ::testing::Not(::testing::HasSubstr("SCAN kot_tickets"))));
}

TEST(TableReportBusiestHour, TiesGoToTheEarlierHourAndHoursReadOnAClock) {
  std::vector<Bill> bills;
  for (const int hour : {13, 9, 13, 9}) {
    bills.push_back(Bill{.id = static_cast<std::int64_t>(bills.size() + 1),
                         .billDateTime = QDateTime(QDate(2025, 3, 3), QTime(hour, 15)),
                         .totalAmount = 10,
                         .tableLabel = QStringLiteral("T1")});
  }
  EXPECT_EQ(buildTableReport(bills, {}).at(0).busiestHour, 9);

  const std::pair<std::optional<int>, const char*> hours[] = {
      {0, "12 AM"}, {9, "9 AM"}, {12, "12 PM"}, {13, "1 PM"}, {23, "11 PM"}, {std::nullopt, "—"}};
  for (const auto& [hour, text] : hours) EXPECT_EQ(busiestHourText(hour), QString::fromUtf8(text));
}

// Texts always in quotes with their quotes doubled, a text a spreadsheet would run as a formula guarded, line feeds
// between lines and none at the end.
TEST(TableReportCsv, WritesEveryRowWithTheCounterLast) {
  const std::vector<TableReportRow> rows = {
      {.tableLabel = QStringLiteral("T1"), .billCount = 3, .sales = *Money::parse("1500"), .shareOfSales = 0.25,
       .busiestHour = 13, .waiterNames = {QStringLiteral("Asha"), QStringLiteral("Ravi")}, .kotCount = 4},
      {.tableLabel = QStringLiteral("Patio \"A\", 2"), .billCount = 1, .sales = *Money::parse("10"), .busiestHour = 0},
      {.tableLabel = QStringLiteral("=HYPERLINK(\"x\")"), .billCount = 2, .sales = *Money::parse("0.05"),
       .shareOfSales = 0.5, .busiestHour = 12, .waiterNames = {QStringLiteral("-Ravi")}, .kotCount = 2},
      {.billCount = 2, .sales = *Money::parse("400"), .shareOfSales = 0.125, .busiestHour = 23},
  };
  EXPECT_EQ(tableReportCsv(rows),
            QStringLiteral("Table,Bills,Sales,Average bill,Share %,Busiest hour,KOTs,Waiters\n"
                           "\"T1\",3,1500.00,500.00,25.0,\"1 PM\",4,\"Asha, Ravi\"\n"
                           "\"Patio \"\"A\"\", 2\",1,10.00,10.00,0.0,\"12 AM\",0,\"\"\n"
                           "\"'=HYPERLINK(\"\"x\"\")\",2,0.05,0.03,50.0,\"12 PM\",2,\"'-Ravi\"\n"
                           "\"Counter / takeaway\",2,400.00,200.00,12.5,\"11 PM\",0,\"\""));
  EXPECT_EQ(tableReportCsv({}), QStringLiteral("Table,Bills,Sales,Average bill,Share %,Busiest hour,KOTs,Waiters"));
}

}  // namespace
}  // namespace testing
}  // namespace morvado
