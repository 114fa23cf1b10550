/*
 * Checks the dashboard's figures against sales and items stored by each test, and then two plain
 * functions: the period's name and the filling of a daily series. Every database test goes through
 * one call that computes at a fixed moment in a fixed time zone, so the bounds of "today" don't
 * depend on the machine. The parts of the result count differently: today's figures leave out
 * voided and archived bills, the recent list leaves out archived ones but keeps voided ones, and
 * the chart includes the archive.
 */
#include "features/dashboard/data/dashboard_stats.h"
#include "features/reports/data/daily_sales_series.h"
#include "reports/sales_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class DashboardStatsTest : public SalesDatabaseTest {
 protected:
  // Mid-afternoon of 15 March in India.
  QDateTime now() const { return at(15, 15, 30); }
  // Reads the database afresh at each call, so a test can change rows between two calls and
  // compare.
  DashboardStats compute(int days = 7) { return await(computeDashboardStats(db, now(), days, india)); }
  // Counts back from today: 0 is the last record and 1 is yesterday, which in a series of 7 is
  // index 5. fromEnd must be smaller than the length of the series.
  static Money day(const DashboardStats& stats, int fromEnd) {
    return stats.dailySeries[stats.dailySeries.size() - 1 - fromEnd].totalRevenue;
  }
};

TEST_F(DashboardStatsTest, NoBillTodayGivesZeroFiguresAndAFullSeriesOfZeros) {
  addSale({.at = at(14, 12), .total = 70});
  const DashboardStats stats = compute();
  EXPECT_EQ(stats.todaySales, Money());
  EXPECT_EQ(stats.todayBillCount, 0);
  // With no bills there is nothing to divide by, and the average has to come out as zero.
  EXPECT_EQ(stats.averageBill, Money());
  ASSERT_EQ(stats.dailySeries.size(), 7u);
  // Seven days that end on 15 March and include it begin on the 9th.
  EXPECT_EQ(stats.dailySeries.front().date, QDate(2025, 3, 9));
  EXPECT_EQ(stats.dailySeries.back().date, QDate(2025, 3, 15));
  EXPECT_EQ(day(stats, 1), rupees("70"));
  EXPECT_EQ(day(stats, 0), Money());
}

TEST_F(DashboardStatsTest, TodayCountsLiveUnvoidedBillsFromMidnightToMidnight) {
  addSale({.at = at(15, 0, 0), .total = 30});                     // the first second of today counts
  addSale({.at = at(15, 10), .total = 100.10});
  addSale({.at = at(15, 11), .total = 50.5, .voided = true});     // not a sale
  addSale({.at = at(16, 0, 0), .total = 40});                     // tomorrow's first second
  addSale({.at = at(14, 23, 59), .total = 70});                   // yesterday
  // Archived today, so it has to be missing from today's figures and still be part of the chart.
  const std::int64_t archived = addSale({.at = at(15, 9), .total = 25});
  archive(archived);

  const DashboardStats stats = compute();
  // 30 + 100.10 = 130.10 from 2 bills, an average of 65.05.
  EXPECT_EQ(stats.todaySales, rupees("130.10"));
  EXPECT_EQ(stats.todayBillCount, 2);
  EXPECT_EQ(stats.averageBill, rupees("65.05"));
  // The chart reads the archive too: today's 130.10 and the archived 25.
  EXPECT_EQ(day(stats, 0), rupees("155.10"));
  EXPECT_EQ(day(stats, 1), rupees("70"));
}

TEST_F(DashboardStatsTest, AverageIsRoundedOnceToThePaisa) {
  addSale({.at = at(15, 9), .total = 10});
  addSale({.at = at(15, 10), .total = 10});
  addSale({.at = at(15, 11), .total = 10.02});
  // 30.02 / 3 is 10.00666..., which rounds to 10.01.
  EXPECT_EQ(compute().averageBill, rupees("10.01"));
}

TEST_F(DashboardStatsTest, LowStockCountsActiveTrackedItemsAtOrBelowTheirLevel) {
  addItem({.name = "No level, 10", .stock = 10});                              // low: 10 is the default level
  addItem({.name = "No level, 10.5", .stock = 10.5});
  addItem({.name = "Own level, equal", .stock = 3, .lowStockThreshold = 3});  // low
  addItem({.name = "Own level, above", .stock = 4, .lowStockThreshold = 3});
  addItem({.name = "Inactive", .stock = 0, .active = false});
  addItem({.name = "Unlimited", .stock = 0, .unlimited = true});
  addItem({.name = "Sold out", .stock = -2});                                  // low
  // The three are the items with 10 at the default level, with 3 at a level of 3, and with -2:
  // stock below zero counts as low too.
  EXPECT_EQ(compute().lowStockCount, 3);
}

TEST_F(DashboardStatsTest, RecentBillsAreTheFiveNewestLiveOnesVoidedIncluded) {
  std::vector<std::int64_t> ids;
  // Six bills on six days, the newest of them voided.
  for (int i = 0; i < 6; ++i) ids.push_back(addSale({.at = at(10 + i, 12), .total = 10.0 + i, .voided = i == 5}));
  std::vector<std::int64_t> shown;
  // The loop keeps the whole temporary result alive, because recentBills is a direct member of it.
  for (const Bill& bill : compute().recentBills) shown.push_back(bill.id);
  EXPECT_THAT(shown, ::testing::ElementsAre(ids[5], ids[4], ids[3], ids[2], ids[1]));

  archive(ids[5]);
  archive(ids[4]);
  archive(ids[3]);
  shown.clear();
  for (const Bill& bill : compute().recentBills) shown.push_back(bill.id);
  // Three of the six are archived, so the list is shorter than five and is not padded.
  EXPECT_THAT(shown, ::testing::ElementsAre(ids[2], ids[1], ids[0]));
}

TEST_F(DashboardStatsTest, SeriesHasOneRecordPerDayOfThePeriod) {
  for (int days : {1, 7, 14, 30, 365}) {
    const DashboardStats stats = compute(days);
    ASSERT_EQ(stats.dailySeries.size(), static_cast<std::size_t>(days)) << days;
    EXPECT_EQ(stats.dailySeries.back().date, QDate(2025, 3, 15)) << days;
    // The first day is days - 1 before the last: 7 gives 9 March, and 1 gives 15 March itself.
    EXPECT_EQ(stats.dailySeries.front().date, QDate(2025, 3, 15).addDays(1 - days)) << days;
    EXPECT_EQ(stats.chartDays, days);
  }
}

// 180 and 365 days have names of their own. Other lengths fall back to the number, as 45 shows.
TEST(DashboardChartDaysLabel, NamesEachPeriod) {
  const std::vector<std::pair<int, const char*>> cases = {
      {7, "Last 7 days"},    {14, "Last 14 days"},  {30, "Last 30 days"}, {90, "Last 90 days"},
      {180, "Last 6 months"}, {365, "Last year"},    {45, "Last 45 days"}};
  for (const auto& [days, label] : cases) EXPECT_EQ(dashboardChartDaysLabel(days), QString::fromUtf8(label));
}

TEST(FillDailySalesForRange, FillsGapsAddsDuplicatesAndDropsOutsideDays) {
  const std::vector<DayRevenue> rows = {{QDate(2024, 3, 3), *Money::parse("50")},
                                        {QDate(2024, 3, 1), *Money::parse("100")},
                                        {QDate(2024, 3, 1), *Money::parse("0.25")},
                                        {QDate(2024, 2, 29), *Money::parse("999")},
                                        {QDate(), *Money::parse("5")}};
  // The rows are out of order on purpose. The two for 1 March add up to 100.25, 29 February lies
  // before the range, the row with an invalid date is dropped, and 2 and 4 March are filled with
  // zero.
  const std::vector<DailySalesPoint> series = fillDailySalesForRange(rows, QDate(2024, 3, 1), QDate(2024, 3, 4));
  EXPECT_EQ(series, (std::vector<DailySalesPoint>{{QDate(2024, 3, 1), *Money::parse("100.25")},
                                                  {QDate(2024, 3, 2), Money()},
                                                  {QDate(2024, 3, 3), *Money::parse("50")},
                                                  {QDate(2024, 3, 4), Money()}}));
  // A range that ends before it starts gives an empty series.
  EXPECT_TRUE(fillDailySalesForRange(rows, QDate(2024, 3, 4), QDate(2024, 3, 1)).empty());
}

}  // namespace
}  // namespace morvado::testing
