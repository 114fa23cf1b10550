#include "reports/sales_database.h"

#include "core/database/generated/categories_table.h"
#include "features/reports/data/bill_storage_queries.h"

#include <gtest/gtest.h>

namespace morvado {
namespace testing {
namespace {

// Three days of a shop in India, 10 to 12 March: bills just before and just after midnight, one live and one
// archived; payment modes "Cash", " Cash", "" and a voided card bill; rice sold by weight; a custom line; a
// category whose only sales are archived ones.
class SalesFiguresTest : public SalesDatabaseTest {
 protected:
  void SetUp() override {
    const std::int64_t grocery = category(QStringLiteral("Grocery"));
    const std::int64_t drinks = category(QStringLiteral("Beverages"));
    const std::int64_t snacks = category(QStringLiteral("Snacks"));
    rice = item(QStringLiteral("Rice"), grocery);
    tea = item(QStringLiteral("Tea"), drinks);
    chips = item(QStringLiteral("Chips"), snacks);

    addSale({.at = at(10, 23, 59),
             .lines = {{.name = QStringLiteral("Rice"), .quantity = 1.5, .total = 90.15, .itemId = rice, .cost = 40},
                       {.name = QStringLiteral("Tea"), .quantity = 2, .total = 40, .itemId = tea, .cost = 8}}});
    addSale({.at = at(11, 0, 1),
             .lines = {{.name = QStringLiteral("Rice"), .quantity = 1.7, .total = 102.17, .itemId = rice, .cost = 40}},
             .paymentMode = QStringLiteral(" Cash"),
             .archived = true});
    addSale({.at = at(11, 12), .lines = {{.name = QStringLiteral("Packing"), .total = 5}}, .paymentMode = QString()});
    addSale({.at = at(11, 13),
             .lines = {{.name = QStringLiteral("Tea"), .quantity = 10, .total = 200, .itemId = tea}},
             .paymentMode = QStringLiteral("Card"),
             .voided = true,
             .modified = true});
    addSale({.at = at(12, 9, 30),
             .lines = {{.name = QStringLiteral("Tea"), .quantity = 1, .total = 20, .itemId = tea, .cost = 8},
                       {.name = QStringLiteral("Chips"), .quantity = 1, .total = 300, .itemId = chips}},
             .paymentMode = QStringLiteral("UPI"),
             .archived = true,
             .modified = true});
    addSale({.at = at(13, 0, 0), .lines = {{.name = QStringLiteral("Tea"), .total = 999, .itemId = tea}}});
  }

  std::int64_t category(const QString& name) {
    return await(db->insert(db->categories(), CategoriesCompanion::insert(name)));
  }
  std::int64_t item(const QString& name, std::int64_t categoryId) {
    return await(db->insert(db->items(), ItemsCompanion::insert(name, categoryId, 10)));
  }

  const ReportRange range = ReportRange::days(QDate(2025, 3, 10), QDate(2025, 3, 12), india);
  std::int64_t rice = 0;
  std::int64_t tea = 0;
  std::int64_t chips = 0;
};

TEST_F(SalesFiguresTest, DaysTendersItemsAndCategoriesAddUpToTheStoredBillsToThePaisa) {
  EXPECT_EQ(await(BillStorageQueries::dateWiseRevenue(*db, range)),
            (std::vector<DayRevenue>{{QDate(2025, 3, 10), rupees("130.15")},
                                     {QDate(2025, 3, 11), rupees("107.17")},
                                     {QDate(2025, 3, 12), rupees("320.00")}}));
  EXPECT_EQ(await(BillStorageQueries::revenueAndCount(*db, range)), (RevenueAndCount{4, rupees("557.32")}));
  // " Cash" is "Cash"; the bill without a mode is in no tender, the voided card bill in none either.
  EXPECT_EQ(await(BillStorageQueries::tenderBreakdown(*db, range)),
            (std::vector<TenderTotal>{{QStringLiteral("UPI"), 1, rupees("320.00")},
                                      {QStringLiteral("Cash"), 2, rupees("232.32")}}));
  // 1.5 kg and 1.7 kg of rice are 3.2 kg, not 3.
  EXPECT_EQ(await(BillStorageQueries::topItemsByRevenue(*db, range, 10)),
            (std::vector<TopItemSalesRow>{{QStringLiteral("Chips"), 1, rupees("300.00")},
                                          {QStringLiteral("Rice"), 3.2, rupees("192.32")},
                                          {QStringLiteral("Tea"), 3, rupees("60.00")},
                                          {QStringLiteral("Packing"), 1, rupees("5.00")}}));
  EXPECT_EQ(await(BillStorageQueries::topItemNameByRevenue(*db, range)), QStringLiteral("Chips"));
  // Snacks sold only in archived bills comes after the categories of live sales; the custom line is in none.
  EXPECT_EQ(await(BillStorageQueries::categoryWiseSales(*db, range)),
            (std::vector<CategorySales>{{QStringLiteral("Grocery"), rupees("192.32")},
                                        {QStringLiteral("Beverages"), rupees("60.00")},
                                        {QStringLiteral("Snacks"), rupees("300.00")}}));
  // The voided bill was changed before it was voided: it still counts as modified.
  EXPECT_EQ(await(BillStorageQueries::modifiedBillCount(*db, range)), 2);
  // Rice at 40 a kg and tea at 8 cost 152; chips and packing have no cost.
  const ProfitSummary profit = await(BillStorageQueries::profitInRange(*db, range));
  EXPECT_EQ(profit.netSales, rupees("557.32"));
  EXPECT_EQ(profit.billCount, 4);
  EXPECT_EQ(profit.cogs, rupees("152.00"));
  EXPECT_EQ(profit.missing, 2);
  EXPECT_EQ(profit.netProfit(), rupees("405.32"));
}

TEST_F(SalesFiguresTest, ARangeWithoutBillsGivesZerosAndEmptyLists) {
  const ReportRange quiet = ReportRange::days(QDate(2025, 2, 1), QDate(2025, 2, 28), india);
  EXPECT_TRUE(await(BillStorageQueries::dateWiseRevenue(*db, quiet)).empty());
  EXPECT_EQ(await(BillStorageQueries::revenueAndCount(*db, quiet)), RevenueAndCount{});
  EXPECT_TRUE(await(BillStorageQueries::topItemsByRevenue(*db, quiet, 10)).empty());
  EXPECT_EQ(await(BillStorageQueries::topItemNameByRevenue(*db, quiet)), std::nullopt);
  EXPECT_TRUE(await(BillStorageQueries::tenderBreakdown(*db, quiet)).empty());
  EXPECT_TRUE(await(BillStorageQueries::categoryWiseSales(*db, quiet)).empty());
  EXPECT_TRUE(await(BillStorageQueries::hsnSummaryInRange(*db, quiet)).empty());
  EXPECT_EQ(await(BillStorageQueries::modifiedBillCount(*db, quiet)), 0);
}

TEST_F(SalesFiguresTest, AnArchivedBillCountsExactlyAsItDidLive) {
  const RevenueAndCount before = await(BillStorageQueries::revenueAndCount(*db, range));
  const std::vector<DayRevenue> days = await(BillStorageQueries::dateWiseRevenue(*db, range));
  archive(1);
  EXPECT_EQ(await(BillStorageQueries::revenueAndCount(*db, range)), before);
  EXPECT_EQ(await(BillStorageQueries::dateWiseRevenue(*db, range)), days);
}

// A day is a calendar day: on 30 March 2025 London's clocks go forward, so the day has 23 hours, and a bill at
// 23:30 is still that day's (midnight plus 86,400 seconds would put it on the 31st).
TEST_F(SalesFiguresTest, LocalDaysFollowTheCalendarAcrossAClockChange) {
  const auto londonTime = [this](int day, int hour, int minute) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), london);
  };
  addSale({.at = londonTime(30, 23, 30), .lines = {{.total = 10}}});
  addSale({.at = londonTime(31, 0, 30), .lines = {{.total = 20}}});
  addSale({.at = londonTime(29, 23, 59), .lines = {{.total = 40}}});

  const ReportRange day = ReportRange::days(QDate(2025, 3, 30), QDate(2025, 3, 30), london);
  EXPECT_EQ(day.toSeconds() - day.fromSeconds(), 23 * 3600);
  EXPECT_EQ(await(BillStorageQueries::dateWiseRevenue(*db, day)),
            (std::vector<DayRevenue>{{QDate(2025, 3, 30), rupees("10.00")}}));
  EXPECT_EQ(await(BillStorageQueries::dateWiseRevenue(
                *db, ReportRange::days(QDate(2025, 3, 29), QDate(2025, 3, 31), london))),
            (std::vector<DayRevenue>{{QDate(2025, 3, 29), rupees("40.00")},
                                     {QDate(2025, 3, 30), rupees("10.00")},
                                     {QDate(2025, 3, 31), rupees("20.00")}}));
}

// Stored rupee amounts become paise in SQL exactly as Money::fromRupees rounds them, halves included.
TEST_F(SalesFiguresTest, SumsInSqlRoundEachStoredAmountAsMoneyDoes) {
  for (const double stored : {1.005, -1.005, 2.675, 0.125, 0.285, 1234.5678, 99999999.995, -0.005, 0.1 + 0.2}) {
    const ReportRange oneDay = ReportRange::days(QDate(2024, 1, 1), QDate(2024, 1, 1), india);
    exec(QStringLiteral("DELETE FROM bills"));
    addSale({.at = QDateTime(QDate(2024, 1, 1), QTime(12, 0), india), .total = stored});
    EXPECT_EQ(await(BillStorageQueries::revenueAndCount(*db, oneDay)).totalRevenue, Money::fromRupees(stored))
        << stored;
  }
}

TEST_F(SalesFiguresTest, ProfitNetsReturnsCostsAndDatedExpenses) {
  const ReportRange april = ReportRange::days(QDate(2025, 4, 1), QDate(2025, 4, 30), india);
  const auto inApril = [this](int day) { return at(day, 11, 0, 4); };
  // 118 with 18 tax: two units that cost 30 each, and a line without a cost.
  const std::int64_t sold =
      addSale({.at = inApril(2),
               .lines = {{.name = QStringLiteral("Soap"), .quantity = 2, .total = 100, .cost = 30},
                         {.name = QStringLiteral("Bag"), .total = 18}},
               .tax = 18});
  // One soap back, its cost found on the sold line once that bill is archived.
  archive(sold);
  addReturn(
      {.at = inApril(3), .billId = sold, .lines = {{.name = QStringLiteral("Soap"), .total = 59}}, .refundTax = 9});
  // A return from an earlier bill whose line had no cost: the item's cost now, 1.5 units at 12.
  const std::int64_t glue =
      await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Glue"), 1, 20, {.costPrice = 12.0})));
  addReturn(
      {.at = inApril(4), .lines = {{.name = QStringLiteral("Glue"), .quantity = 1.5, .total = 0, .itemId = glue}}});
  addExpense(inApril(5), 25);
  addExpense(inApril(6), 1000, true);  // a recurring template never counts
  addExpense(at(5, 10, 0, 5), 7);      // May's

  const ProfitSummary profit = await(BillStorageQueries::profitInRange(*db, april));
  EXPECT_EQ(profit.netSales, rupees("100.00"));
  EXPECT_EQ(profit.billCount, 1);
  EXPECT_EQ(profit.cogs, rupees("12.00"));  // 60 sold less 30 and 18 returned
  EXPECT_EQ(profit.returnsNet, rupees("50.00"));
  EXPECT_EQ(profit.expenses, rupees("25.00"));
  EXPECT_EQ(profit.missing, 1);
  EXPECT_EQ(profit.netProfit(), rupees("13.00"));
  EXPECT_DOUBLE_EQ(profit.marginPercent(), 76.0);  // expenses do not enter the margin

  EXPECT_EQ(ProfitSummary{}.marginPercent(), 0);
  EXPECT_EQ((ProfitSummary{.netSales = rupees("10.00"), .returnsNet = rupees("12.00")}).marginPercent(), 0);
}

// A price preset's cost per unit keeps fractions of a paisa (a pack of three at 100.00 costs 33.333333...): the
// cost of goods is cost times quantity summed as stored and rounded once, 100.00 for three and 200.00 for six,
// not 99.99 and 199.98 from a cost rounded to 33.33 first. Returns take theirs back the same way.
TEST_F(SalesFiguresTest, TheCostOfGoodsMultipliesTheStoredCostBeforeItRounds) {
  const double third = 100.0 / 3;
  const std::int64_t sold = addSale({.at = at(2, 11, 0, 4),
                                     .lines = {{.name = QStringLiteral("Pens"), .quantity = 3, .total = 150, .cost = third},
                                               {.name = QStringLiteral("Ink"), .quantity = 6, .total = 300, .cost = third}}});
  addReturn({.at = at(3, 11, 0, 4), .billId = sold, .lines = {{.name = QStringLiteral("Ink"), .quantity = 3, .total = 150}}});
  const ProfitSummary profit =
      await(BillStorageQueries::profitInRange(*db, ReportRange::days(QDate(2025, 4, 1), QDate(2025, 4, 30), india)));
  EXPECT_EQ(profit.cogs, rupees("200.00"));  // 100 + 200 sold, 100 back
}

class StockFiguresTest : public SalesDatabaseTest {
 protected:
  void add(double price, double stock, bool unlimited = false, std::optional<double> threshold = std::nullopt,
           bool active = true) {
    await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Item"), 1, price,
                                                         {.stockQty = stock,
                                                          .unlimitedStock = unlimited,
                                                          .isActive = active,
                                                          .lowStockThreshold = threshold})));
  }
};

TEST_F(StockFiguresTest, CountsLowAndOutOfStockAndValuesStockAtItsPrice) {
  add(50, 4);                        // low (no level of its own: 10), 200.00
  add(10, 0);                        // out
  add(10, -2);                       // out, adds nothing
  add(10, 12, false, 15);            // low against its own level, 120.00
  add(2.5, 12);                      // neither, 30.00
  add(10, 1.5, false, 1);            // neither, 15.00
  add(99, 7, true);                  // unlimited: only counted
  add(99, 3, false, std::nullopt, false);  // inactive: nowhere
  EXPECT_EQ(await(BillStorageQueries::inventoryTotals(*db)),
            (InventoryTotals{.lowStockCount = 2, .outOfStockCount = 2, .totalItems = 7,
                             .totalValuation = rupees("365.00")}));
}

TEST_F(StockFiguresTest, TheLowestStockListIsTheHundredAndTwentyTrackedItemsWithTheLeast) {
  for (int i = 0; i < 150; ++i) add(1, 100 - i);  // 100 down to -49
  add(1, -500, true);
  add(1, -400, false, std::nullopt, false);
  const std::vector<Item> lowest = await(BillStorageQueries::itemsLowestStock(*db));
  ASSERT_EQ(lowest.size(), 120u);
  EXPECT_EQ(lowest.front().stockQty, -49);
  EXPECT_EQ(lowest.back().stockQty, 70);
}

}  // namespace
}  // namespace testing
}  // namespace morvado
