/*
 * Checks that two kept summary tables, sales_quarter_hours and sales_line_days, and the figures
 * the sales reports give agree with the stored bills and their lines. SetUp stores the same
 * pseudo-random week before every test. One check compares the kept rows with queries that derive
 * them afresh from the bills; the other runs the report queries over awkward ranges and compares
 * them with sums made here in plain loops. The tests apply these checks to the untouched week,
 * after changes made through the application and by raw SQL, and after the summary is emptied and
 * rebuilt.
 */
#include "reports/sales_database.h"

#include "core/database/generated/categories_table.h"
#include "core/database/sales_summary.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/billing/data/bill_repository.h"
#include "features/customers/data/customer_repository.h"
#include "features/reports/data/bill_storage_queries.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <map>

namespace morvado {
namespace testing {
namespace {

// The sales figures worked out here from the stored bills and lines, one by one, as the reports define them.
struct StoredBill {
  // Seconds since the epoch, so a bill falls on a calendar day only once a zone is chosen.
  std::int64_t seconds = 0;
  Money total;
  Money tax;
  // Trimmed on reading, so " Cash" and "Cash" add up as one tender.
  QString mode;
  // False for a voided bill, which is still read but left out of every sum.
  bool counted = true;
};

// One sold line with what its bill and its item say about it. Lines of voided bills never get this
// far, as the query in storedLines drops them, so there is no counted flag here.
struct StoredLine {
  std::int64_t seconds = 0;  // its bill's
  bool archived = false;
  QString name;
  // The category the linked item has now, not one stored with the sale; empty for a custom line,
  // which has no item.
  std::optional<QString> category;
  std::int64_t quantity = 0;  // thousandths
  Money total;
  // Empty when the line has no cost price. Such a line counts as missing and is not taken as
  // costing nothing.
  std::optional<double> cost;  // times the quantity
};

// Everything the reports say about one range, filled once by readByTheReports and once by
// summedFromTheBills. The lists are compared position by position, so both sides must also agree
// on the order, ties included.
struct Figures {
  RevenueAndCount sales;
  std::vector<DayRevenue> days;
  std::vector<TenderTotal> tenders;
  std::vector<TopItemSalesRow> items;
  std::vector<CategorySales> categories;
  std::int64_t profitBills = 0;
  Money netSales;
  Money cogs;
  std::int64_t missing = 0;
};

// The sizes are asserted, not just expected: a mismatch leaves the function before a loop can
// index past the shorter list. The figures after that point then go uncompared for the range.
void expectSameFigures(const Figures& read, const Figures& summed) {
  EXPECT_EQ(read.sales.billCount, summed.sales.billCount);
  EXPECT_EQ(read.sales.totalRevenue, summed.sales.totalRevenue);
  ASSERT_EQ(read.days.size(), summed.days.size());
  for (std::size_t i = 0; i < read.days.size(); ++i) {
    EXPECT_EQ(read.days[i].date, summed.days[i].date);
    EXPECT_EQ(read.days[i].totalRevenue, summed.days[i].totalRevenue) << summed.days[i].date.toString().toStdString();
  }
  ASSERT_EQ(read.tenders.size(), summed.tenders.size());
  for (std::size_t i = 0; i < read.tenders.size(); ++i) {
    EXPECT_EQ(read.tenders[i].paymentMode, summed.tenders[i].paymentMode);
    EXPECT_EQ(read.tenders[i].count, summed.tenders[i].count);
    EXPECT_EQ(read.tenders[i].total, summed.tenders[i].total);
  }
  ASSERT_EQ(read.items.size(), summed.items.size());
  for (std::size_t i = 0; i < read.items.size(); ++i) {
    EXPECT_EQ(read.items[i].itemName, summed.items[i].itemName);
    EXPECT_EQ(read.items[i].totalQuantity, summed.items[i].totalQuantity);
    EXPECT_EQ(read.items[i].revenue, summed.items[i].revenue);
  }
  ASSERT_EQ(read.categories.size(), summed.categories.size());
  for (std::size_t i = 0; i < read.categories.size(); ++i) {
    EXPECT_EQ(read.categories[i].categoryName, summed.categories[i].categoryName);
    EXPECT_EQ(read.categories[i].totalRevenue, summed.categories[i].totalRevenue);
  }
  EXPECT_EQ(read.profitBills, summed.profitBills);
  EXPECT_EQ(read.netSales, summed.netSales);
  EXPECT_EQ(read.cogs, summed.cogs);
  EXPECT_EQ(read.missing, summed.missing);
}

// A week of a shop, 4 to 10 March, a bill every four to thirty-four minutes at random: payment modes with blanks
// around them, voided bills, bill discounts, lines by weight, lines without a cost and costs with fractions of a
// paisa, custom lines, the first three days archived.
class SalesSummaryTest : public SalesDatabaseTest {
 protected:
  // Runs before each test. The rows go in through addSale, one bill at a time, in order of time.
  void SetUp() override {
    const auto category = [this](const char* name) {
      return await(db->insert(db->categories(), CategoriesCompanion::insert(QString::fromLatin1(name))));
    };
    const auto item = [this](const char* name, std::int64_t categoryId) {
      return await(db->insert(db->items(), ItemsCompanion::insert(QString::fromLatin1(name), categoryId, 10)));
    };
    const std::int64_t rice = item("Rice", category("Grocery"));
    const std::int64_t tea = item("Tea", category("Drinks"));
    // A fixed seed gives the same week on every run, so a failure can be repeated. Every draw
    // below takes the next number of one sequence: adding, removing or reordering a draw changes
    // all the bills after it.
    QRandomGenerator random(49);
    const char* const modes[] = {"Cash", " Cash", "UPI", "Card\t", ""};
    // The step is 240 to 2039 seconds, so bills land at odd seconds and not on quarter-hour edges
    // alone. The last bill is before midnight at the start of 11 March.
    for (QDateTime when = at(4, 0, 3); when < at(11, 0); when = when.addSecs(240 + random.bounded(1800))) {
      Sale sale{.at = when};
      double sum = 0;
      for (int l = 0, lines = 1 + random.bounded(3); l < lines; ++l) {
        // Kind 0 is rice by weight, 0.25 to 2 in steps of a quarter; kinds 1 and 2 are both tea,
        // in whole numbers from 1 to 3; kind 3 is a custom line that gets no item id.
        const int kind = random.bounded(4);
        const char* const names[] = {"Rice", "Tea", "Tea", "Packing"};
        SaleLine line{.name = QString::fromLatin1(names[kind]),
                      .quantity = kind == 0 ? 0.25 * (1 + random.bounded(8)) : 1.0 + random.bounded(3),
                      .total = (1 + random.bounded(99999)) / 100.0};
        if (kind < 3) line.itemId = kind == 0 ? rice : tea;
        // About two lines in three get a cost. Dividing by 300 gives thirds of a paisa: a draw of
        // 0 makes 1 / 300 = 0.00333 rupees, which sums rounded line by line to the paisa would get
        // wrong.
        if (random.bounded(3) != 0) line.cost = (1 + random.bounded(5000)) / 300.0;
        sum += line.total;
        sale.lines.push_back(line);
      }
      // One bill in five gets a tenth off the sum of its lines. Its revenue by bill then differs
      // from its revenue by line, so a report that took one for the other would fail.
      sale.total = random.bounded(5) == 0 ? sum * 0.9 : sum;
      sale.tax = *sale.total * 0.05;
      sale.paymentMode = QString::fromLatin1(modes[random.bounded(5)]);
      sale.voided = random.bounded(13) == 0;
      // Bills of 4, 5 and 6 March go to the archive, so a range can have bills on both sides of
      // the boundary.
      sale.archived = when < at(7, 0);
      addSale(sale);
    }
  }

  // The kept rows are the rows the bills give now.
  void expectSummaryIsTheBills() {
    // Compares two queries over the same columns with EXCEPT, run in both directions, and returns
    // the odd rows as text, so a failure prints the rows themselves. The first arg call fills %1
    // and %2 and leaves %3 and %4 for the two queries. COALESCE is there because group_concat
    // gives NULL over no rows.
    const auto differences = [this](const QString& kept, const QString& fromBills, const QString& columns) {
      const QString rows = QStringLiteral("SELECT COALESCE(group_concat(%1, char(10)), '') AS listed FROM (SELECT %2 "
                                          "FROM (%3) EXCEPT SELECT %2 FROM (%4))")
                               .arg(QString(columns).replace(QStringLiteral(", "), QStringLiteral(" || '|' || ")),
                                    columns);
      // Rows the bills give but the summary lacks; the next query swaps the two sides. A row with
      // one wrong sum shows up in both lists, once with each value.
      const std::vector<QueryRow> missing = await(db->customSelect(rows.arg(fromBills, kept)).get());
      const std::vector<QueryRow> extra = await(db->customSelect(rows.arg(kept, fromBills)).get());
      return QStringLiteral("missing:\n%1\nnot in the bills:\n%2")
          .arg(missing.front().read<QString>(QStringLiteral("listed")),
               extra.front().read<QString>(QStringLiteral("listed")));
    };
    // The text differences returns when both lists are empty.
    const QString none = QStringLiteral("missing:\n\nnot in the bills:\n");
    EXPECT_EQ(differences(QStringLiteral("SELECT * FROM sales_quarter_hours"), salesQuarterHoursFromBills(),
                          QStringLiteral("quarter, payment_mode, bills, revenue, net_sales")),
              none);
    EXPECT_EQ(
        differences(QStringLiteral("SELECT * FROM sales_line_days"), salesLineDaysFromBills(),
                    QStringLiteral("day, archived, item_id, item_name, lines, quantity, revenue, cost, costless")),
        none);
    // Two empty sides would agree as well, so the summary must hold something for the comparison
    // to mean anything.
    EXPECT_GT(countRows(QStringLiteral("sales_line_days")), 0);
  }

  std::vector<StoredBill> storedBills() {
    std::vector<StoredBill> bills;
    // UNION ALL, because UNION would merge two bills that happen to have the same time, amounts,
    // mode and status.
    for (const QueryRow& row : await(db->customSelect(QStringLiteral(
                                           "SELECT bill_date_time AS t, total_amount AS total, tax_amount AS tax, "
                                           "payment_mode AS mode, status FROM bills UNION ALL SELECT bill_date_time, "
                                           "total_amount, tax_amount, payment_mode, status FROM archived_bills"))
                                         .get())) {
      bills.push_back({.seconds = row.read<std::int64_t>(QStringLiteral("t")),
                       .total = Money::fromRupees(row.read<double>(QStringLiteral("total"))),
                       .tax = Money::fromRupees(row.read<double>(QStringLiteral("tax"))),
                       .mode = row.read<QString>(QStringLiteral("mode")).trimmed(),
                       .counted = row.read<std::optional<QString>>(QStringLiteral("status")) !=
                                  QStringLiteral("voided")});
    }
    return bills;
  }

  // Live and archived lines come from one query text filled in twice. The inner join to the bills
  // drops a line whose bill is gone; the left joins keep a line without an item or category.
  std::vector<StoredLine> storedLines() {
    std::vector<StoredLine> lines;
    const QString branch = QStringLiteral(
        "SELECT b.bill_date_time AS t, %1 AS archived, l.item_name AS name, c.name AS category, l.quantity AS qty, "
        "l.total AS total, l.cost_price * l.quantity AS cost FROM %2 l JOIN %3 b ON b.id = l.bill_id LEFT JOIN items i "
        "ON i.id = l.item_id LEFT JOIN categories c ON c.id = i.category_id WHERE b.status IS NULL OR b.status != "
        "'voided'");
    for (const QueryRow& row :
         await(db->customSelect(branch.arg(QStringLiteral("0"), QStringLiteral("bill_items"), QStringLiteral("bills")) +
                                QStringLiteral(" UNION ALL ") +
                                branch.arg(QStringLiteral("1"), QStringLiteral("archived_bill_items"),
                                           QStringLiteral("archived_bills")))
                   .get())) {
      lines.push_back({.seconds = row.read<std::int64_t>(QStringLiteral("t")),
                       .archived = row.read<std::int64_t>(QStringLiteral("archived")) == 1,
                       .name = row.read<QString>(QStringLiteral("name")),
                       .category = row.read<std::optional<QString>>(QStringLiteral("category")),
                       .quantity = std::llround(row.read<double>(QStringLiteral("qty")) * 1000),
                       .total = Money::fromRupees(row.read<double>(QStringLiteral("total"))),
                       .cost = row.read<std::optional<double>>(QStringLiteral("cost"))});
    }
    return lines;
  }

  // The figures summed one bill and one line at a time.
  static Figures summedFromTheBills(const ReportRange& range, const std::vector<StoredBill>& bills,
                                    const std::vector<StoredLine>& lines) {
    // The start belongs to the range and the end does not, so a bill at midnight falls in just one
    // of two adjoining days.
    const auto inRange = [&range](std::int64_t t) { return t >= range.fromSeconds() && t < range.toSeconds(); };
    Figures figures;
    std::map<QDate, Money> days;
    std::map<QString, TenderTotal> tenders;
    for (const StoredBill& bill : bills) {
      if (!bill.counted || !inRange(bill.seconds)) continue;
      ++figures.sales.billCount;
      figures.sales.totalRevenue += bill.total;
      // The day is taken in the range's own zone: the same bill can belong to different dates in
      // two ranges.
      days[QDateTime::fromSecsSinceEpoch(bill.seconds, range.zone()).date()] += bill.total;
      // A bill without a payment mode still counts in the sales, the days and the profit, but
      // forms no tender.
      if (!bill.mode.isEmpty()) {
        TenderTotal& tender = tenders[bill.mode];
        tender.paymentMode = bill.mode;
        ++tender.count;
        tender.total += bill.total;
      }
      ++figures.profitBills;
      figures.netSales += bill.total - bill.tax;
    }
    for (const auto& [date, revenue] : days) figures.days.push_back({date, revenue});
    for (const auto& [mode, tender] : tenders) figures.tenders.push_back(tender);
    // The map hands the tenders over in order of mode and the stable sort keeps that order among
    // equal totals, so ties are settled by name. Items and categories below are ordered the same
    // way.
    std::stable_sort(figures.tenders.begin(), figures.tenders.end(),
                     [](const TenderTotal& a, const TenderTotal& b) { return a.total > b.total; });

    std::map<QString, std::pair<std::int64_t, Money>> items;
    std::map<QString, std::pair<bool, Money>> categories;  // whether only archived, revenue
    std::int64_t costMillionths = 0;
    for (const StoredLine& line : lines) {
      if (!inRange(line.seconds)) continue;
      // Items are grouped by the name on the line, not by item id. The quantity stays in whole
      // thousandths until the end, so adding many lines gathers no floating-point error.
      items[line.name].first += line.quantity;
      items[line.name].second += line.total;
      if (line.category) {
        auto [slot, added] = categories.try_emplace(*line.category, line.archived, Money());
        // Stays true only while every line seen is archived. Tea sold first from the archive and
        // then live gives true && false = false, and no later line can turn it back.
        slot->second.first = slot->second.first && line.archived;
        slot->second.second += line.total;
      }
      if (line.cost) {
        // Each line's cost is rounded to a millionth of a rupee and added as an integer, so the
        // order of lines cannot matter. Four lines of 0.25 at a cost of 0.01 are 2500 millionths
        // each, together 10000, which is one paisa; rounded to the paisa first, each would be
        // nothing.
        costMillionths += std::llround(*line.cost * 1000000);
      } else {
        ++figures.missing;
      }
    }
    for (const auto& [name, sums] : items) {
      figures.items.push_back({name, static_cast<double>(sums.first) / 1000, sums.second});
    }
    std::stable_sort(figures.items.begin(), figures.items.end(),
                     [](const TopItemSalesRow& a, const TopItemSalesRow& b) { return a.revenue > b.revenue; });
    // Categories with at least one live line come first, by revenue, then those sold only in the
    // archive, by revenue among themselves. An archived-only category therefore stands below a
    // live one that earned less.
    for (bool archivedOnly : {false, true}) {
      std::vector<CategorySales> part;
      for (const auto& [name, sums] : categories) {
        if (sums.first == archivedOnly) part.push_back({name, sums.second});
      }
      std::stable_sort(part.begin(), part.end(),
                       [](const CategorySales& a, const CategorySales& b) { return a.totalRevenue > b.totalRevenue; });
      figures.categories.insert(figures.categories.end(), part.begin(), part.end());
    }
    figures.cogs = Money::clampedFromRupees(static_cast<double>(costMillionths) / 1e6);
    return figures;
  }

  Figures readByTheReports(const ReportRange& range) {
    Figures figures;
    figures.sales = await(BillStorageQueries::revenueAndCount(db->reports(), range));
    figures.days = await(BillStorageQueries::dateWiseRevenue(db->reports(), range));
    figures.tenders = await(BillStorageQueries::tenderBreakdown(db->reports(), range));
    // The limit of 100 is far above the handful of item names in the week, so no row is cut off
    // and the whole list can be compared.
    figures.items = await(BillStorageQueries::topItemsByRevenue(db->reports(), range, 100));
    figures.categories = await(BillStorageQueries::categoryWiseSales(db->reports(), range));
    const ProfitSummary profit = await(BillStorageQueries::profitInRange(db->reports(), range));
    figures.profitBills = profit.billCount;
    figures.netSales = profit.netSales;
    figures.cogs = profit.cogs;
    figures.missing = profit.missing;
    return figures;
  }

  void expectEveryRangeToThePaisa() {
    const QTimeZone nepal("Asia/Kathmandu");
    const QTimeZone newfoundland("America/St_Johns");
    // The ranges pair whole days with cut ones. Nepal is 5:45 ahead of UTC, so its midnight still
    // falls on a quarter-hour edge but its days take in other bills. The last range, 10:01 to
    // 11:31, has the whole quarters from 10:15 to 11:30 between two partial ones.
    const std::vector<ReportRange> ranges{
        ReportRange::days(QDate(2025, 3, 4), QDate(2025, 3, 10), india),
        ReportRange::days(QDate(2025, 3, 6), QDate(2025, 3, 7), india),  // across the archive's last day
        ReportRange::days(QDate(2025, 3, 8), QDate(2025, 3, 8), india),
        ReportRange::days(QDate(2025, 3, 4), QDate(2025, 3, 10), nepal),
        ReportRange::days(QDate(2025, 3, 5), QDate(2025, 3, 10), newfoundland),  // a clock change on 9 March
        ReportRange::between(at(5, 10, 7).addSecs(13), at(9, 15, 53).addSecs(9), india),
        ReportRange::between(at(8, 10, 1), at(8, 10, 9), india),  // inside one quarter hour
        ReportRange::between(at(8, 10, 1), at(8, 11, 31), india),
    };
    // Read once for all ranges, as nothing below changes a stored row.
    const std::vector<StoredBill> bills = storedBills();
    const std::vector<StoredLine> lines = storedLines();
    for (const ReportRange& range : ranges) {
      SCOPED_TRACE(range.from().toString(Qt::ISODate).toStdString() + " to " +
                   range.to().toString(Qt::ISODate).toStdString());
      expectSameFigures(readByTheReports(range), summedFromTheBills(range, bills, lines));
    }
  }
};

TEST_F(SalesSummaryTest, FiguresOfAnyRangeAreTheBillsToThePaisa) {
  expectSummaryIsTheBills();
  expectEveryRangeToThePaisa();
}

TEST_F(SalesSummaryTest, KeptRowsAgreeWithTheBillsAfterVoidsEditsReturnsAndArchiving) {
  auto clock = std::make_shared<FakeClock>(at(11, 9));
  BillRepository repository(db, clock);
  const auto customers = std::make_shared<CustomerRepository>(*db);
  // Taken as the id of the newest bill, which holds while ids run from 1 without gaps over both
  // tables. It has to be worked out before the deletes below change the counts.
  const std::int64_t lastBill = countRows(QStringLiteral("bills")) + countRows(QStringLiteral("archived_bills"));
  for (std::int64_t id : {lastBill, lastBill - 7, lastBill - 100}) {
    await(repository.voidBill(id, customers, QStringLiteral("Wrong items"), QStringLiteral("Asha")));
  }
  expectSummaryIsTheBills();

  // A return changes no bill (a line sold on no bill, so it gives no cost back either).
  addReturn({.at = at(9, 12), .billId = lastBill - 1, .lines = {{.name = QStringLiteral("Gift wrap"), .total = 20}}});
  // Written as another program would: a line changed and moved, a bill moved a day on, one taken back into the
  // count, one deleted with its lines, a line of an archived bill changed.
  exec(QStringLiteral("UPDATE bill_items SET total = total + 1.01, quantity = 2.5, cost_price = NULL WHERE id = "
                      "(SELECT MAX(id) FROM bill_items)"));
  // The line itself keeps its amounts; only the bill that gives it its day and its counted state
  // changes.
  exec(QStringLiteral("UPDATE bill_items SET bill_id = bill_id - 1 WHERE id = (SELECT MAX(id) - 5 FROM bill_items)"));
  // 86400 seconds are one day. Quarter and payment mode both change, so the bill must leave one
  // kept row and join another, and its lines must move to another day.
  exec(QStringLiteral("UPDATE bills SET bill_date_time = bill_date_time + 86400, payment_mode = 'UPI' WHERE id = %1")
           .arg(lastBill - 20));
  // This bill was voided at the start of the test, so its sums must come back in full, lines
  // included.
  exec(QStringLiteral("UPDATE bills SET status = NULL WHERE id = %1").arg(lastBill - 7));
  // The lines go first, while their bill is still there, then the bill; the next bill is deleted
  // the other way, with its lines left behind.
  exec(QStringLiteral("DELETE FROM bill_items WHERE bill_id = %1").arg(lastBill - 30));
  exec(QStringLiteral("DELETE FROM bills WHERE id = %1").arg(lastBill - 30));
  exec(QStringLiteral("DELETE FROM bills WHERE id = %1").arg(lastBill - 31));  // its lines stay, counted nowhere
  // The name is part of what a kept row is grouped by, so the line has to move from its old row to
  // one for the new name.
  exec(QStringLiteral("UPDATE archived_bill_items SET item_name = 'Green tea' WHERE id = (SELECT MIN(id) FROM "
                      "archived_bill_items)"));
  expectSummaryIsTheBills();

  // The archiving run, in its batches.
  const BillArchiveService archiving(db);
  // The live bills of 7 and 8 March must move, or the checks after it would prove nothing about
  // archiving. Their lines change to the archived rows of sales_line_days, while the quarter
  // hours, which do not tell archived from live, must come out the same.
  EXPECT_GT(await(archiving.archiveBillsBefore(at(9, 0))), 0);
  expectSummaryIsTheBills();
  expectEveryRangeToThePaisa();
}

TEST_F(SalesSummaryTest, TheRebuildAnUpgradeRunsGivesTheRowsTheTriggersKept) {
  // Both tables are emptied first, so every row found afterwards comes from the rebuild statements
  // and none is left over from SetUp.
  exec(QStringLiteral("DELETE FROM sales_quarter_hours"));
  exec(QStringLiteral("DELETE FROM sales_line_days"));
  for (const QString& statement : salesSummaryRebuildStatements()) exec(statement);
  expectSummaryIsTheBills();
  expectEveryRangeToThePaisa();
}

}  // namespace
}  // namespace testing
}  // namespace morvado
