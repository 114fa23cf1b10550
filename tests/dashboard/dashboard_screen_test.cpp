/*
 * Drives the dashboard screen as a user would, against a temporary database and a fake clock, and
 * then checks the time text, the sales chart and the shortened amounts on their own. A screen test
 * stores its bills first and opens the screen afterwards, because the figures are read on load and
 * stay as they are until something asks for a reload. Widgets are found by object name, clicked,
 * and read back through the fixture's helpers. Loading and layout finish in the event loop, so
 * many checks wait for a state instead of reading it at once.
 */
#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/run_task.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/data/dashboard_stats.h"
#include "features/billing/presentation/bill_preview_dialog.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/time_since_bill.h"
#include "features/reports/presentation/daily_sales_line_chart.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/presentation/clock_in_out_dialog.h"
#include "support/clipped_texts.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace morvado::testing {
namespace {

class DashboardScreenTest : public ::testing::Test {
 protected:
  // The clock override has to be in the list before the container is built from it. addBill then
  // dates its rows by the same clock that the container's providers read, and db is the database
  // that the screen will load from.
  DashboardScreenTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    db = container->read(appDatabaseProvider);
  }
  // The screen was built on a reference to the container, so it has to go first. Events still
  // queued are handled while the container exists, and only then is the container destroyed. The
  // members follow in reverse order of declaration, which leaves folder until last, after db has
  // let go of the database.
  ~DashboardScreenTest() override {
    screen.reset();
    QApplication::processEvents();
    container.reset();
  }

  // The defaults make an unvoided bill of 100, ten minutes old. Tests name just the fields that
  // matter to them, and designated initialisers must keep the order in which the fields are
  // declared.
  struct NewBill {
    qint64 secondsAgo = 600;
    double total = 100;
    double tax = 0;
    double discount = 0;
    bool voided = false;
    std::optional<std::int64_t> billNumber{};
    std::optional<QString> invoiceNo{};
  };
  // Stores the bill and waits until it is written, so the returned row id can be used at once. The
  // age is subtracted from the fake clock: 600 gives a bill ten minutes before now.
  std::int64_t addBill(const NewBill& wanted) {
    BillsCompanion bill = BillsCompanion::insert(wanted.total, QStringLiteral("UPI"));
    bill.billDateTime = clock->now().addSecs(-wanted.secondsAgo);
    bill.taxAmount = wanted.tax;
    bill.discountAmount = wanted.discount;
    bill.billNumber = wanted.billNumber;
    bill.invoiceNo = wanted.invoiceNo;
    if (wanted.voided) bill.status = QStringLiteral("voided");
    return runTaskToCompletion(db->insert(db->bills(), std::move(bill)));
  }
  // The unit price is worked out from the line total, so quantity must not be zero: a total of 60
  // for 2 gives 30 each.
  void addLine(std::int64_t billId, const QString& name, double quantity, double total) {
    runTaskToCompletion(
        db->insert(db->billItems(), BillItemsCompanion::insert(billId, name, total / quantity, 0, quantity, total)));
  }

  // Call this after the rows are stored. It returns once the first load has ended in data. The two
  // navigation callbacks write the routes into went and pushed, so a test can tell a replaced page
  // from one put on top; they capture this, so the screen must not outlive the fixture.
  void open(int width = 1200) {
    screen = std::make_unique<DashboardScreen>(*container, DashboardNavigation{
                                                               .go = [this](const QString& to) { went << to; },
                                                               .push = [this](const QString& to) { pushed << to; }});
    screen->resize(width, 900);
    screen->show();
    ASSERT_EVENTUALLY_EQ(screen->shown(), DashboardScreen::Shown::data);
  }
  // Takes the currency sign from the container, so the expected texts don't depend on which
  // currency is set.
  QString money(const char* amount) const { return container->read(currencyProvider) + QString::fromLatin1(amount); }
  // Reads the full text behind each label, so a value that is shortened on screen still compares
  // in full. The tests rely on the order: index 0 is the sales total, 1 the number of bills and 2
  // the average.
  QStringList statValues() const {
    QStringList values;
    for (auto* label : screen->findChildren<ElidedLabel*>(QStringLiteral("dashboardStatValue"))) values << label->fullText();
    return values;
  }
  // An ElidedLabel is asked for its full text and a plain QLabel for its ordinary text, so callers
  // need not know which kind a name belongs to.
  QStringList labels(const char* name) const {
    QStringList texts;
    for (auto* label : screen->findChildren<QLabel*>(QString::fromLatin1(name))) {
      auto* elided = dynamic_cast<ElidedLabel*>(label);
      texts << (elided ? elided->fullText() : label->text());
    }
    return texts;
  }
  // Searches the live widgets at every call, so a button that appears after a settings change is
  // found. The null result for an absent label is what the tests use to show that an action is
  // hidden.
  QPushButton* action(const QString& label) const {
    for (auto* chip : screen->findChildren<QPushButton*>(QStringLiteral("dashboardAction"))) {
      if (chip->text() == label) return chip;
    }
    return nullptr;
  }
  QWidget* child(const char* name) const { return screen->findChild<QWidget*>(QString::fromLatin1(name)); }
  // Maps into the screen's own coordinates, so that widgets with different parents can be
  // compared. The named child must exist, since the result of child is used without a check.
  QPoint topLeftOf(const char* name) const { return child(name)->mapTo(screen.get(), QPoint(0, 0)); }

  TempAppFolder folder;
  // Shared with the container through the override, so the screen and addBill agree on what "now"
  // is.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<AppDatabase> db;
  std::unique_ptr<DashboardScreen> screen;
  QStringList went;
  QStringList pushed;
};

TEST_F(DashboardScreenTest, ShowsTodaysFiguresAndTheNewestBillsByTheirLabels) {
  addBill({.secondsAgo = 26 * 3600, .total = 999});  // yesterday: not today's
  // The clock must start at least three hours after midnight, or this bill would fall on the day
  // before and drop out of today's figures.
  const std::int64_t plain = addBill({.secondsAgo = 3 * 3600, .total = 120.50});
  addBill({.secondsAgo = 2 * 3600, .total = 80, .billNumber = 7});
  addBill({.secondsAgo = 600, .total = 45, .voided = true, .invoiceNo = QStringLiteral("INV/25-26/0009")});
  open();

  // Today's sales are 120.50 + 80 = 200.50 from 2 bills, so the average is 100.25. The voided 45
  // is in none of these.
  EXPECT_THAT(statValues(), ::testing::ElementsAre(money("200.50"), QStringLiteral("2"), money("100.25"),
                                                   QStringLiteral("0")));
  // The list runs from newest to oldest and includes the voided bill and yesterday's. A bill is
  // named by its invoice number or bill number where it has one, otherwise by its row id;
  // yesterday's bill was stored first, so its id is 1.
  EXPECT_THAT(labels("dashboardRecentBillLabel"),
              ::testing::ElementsAre(QStringLiteral("Invoice INV/25-26/0009"), QStringLiteral("Bill #7"),
                                     QStringLiteral("Bill #%1").arg(plain), QStringLiteral("Bill #1")));
  EXPECT_THAT(labels("dashboardRecentBillAmount"),
              ::testing::ElementsAre(money("45.00"), money("80.00"), money("120.50"), money("999.00")));
  EXPECT_TRUE(clippedTexts(screen.get()).empty());
}

TEST_F(DashboardScreenTest, FiguresStayUntilRefreshedAndAreNotReadAgainOnResize) {
  addBill({.total = 50});
  open();
  // Written straight to the database behind the open screen. If a resize read the figures again,
  // the total would become 75.
  addBill({.total = 25});
  screen->resize(1000, 900);
  screen->resize(800, 900);
  QApplication::processEvents();
  EXPECT_EQ(statValues().front(), money("50.00"));

  QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("dashboardRefresh")), Qt::LeftButton);
  // value(0) gives an empty string when there is no such label, so the wait can keep polling even
  // if the labels are gone during the reload.
  ASSERT_EVENTUALLY_EQ(statValues().value(0), money("75.00"));
  EXPECT_EQ(statValues().value(1), QStringLiteral("2"));
}

TEST_F(DashboardScreenTest, FiguresInARowFromNineHundredPixelsRecentBillsBesideTheChartFromTwelveHundred) {
  addBill({});
  open(1200);
  // Equal top edges mean the two panels stand side by side.
  EXPECT_EQ(topLeftOf("dashboardSalesChart").y(), topLeftOf("dashboardRecentBills").y());
  auto stats = screen->findChildren<QWidget*>(QStringLiteral("dashboardStat"));
  ASSERT_EQ(stats.size(), 4);
  EXPECT_EQ(stats[0]->mapTo(screen.get(), QPoint()).y(), stats[3]->mapTo(screen.get(), QPoint()).y());

  // Beside the chart below 1200 pixels the recent bills read "Invoice I…", "7 m…".
  screen->resize(1199, 900);
  // One pixel under the limit the bills move below the chart. The layout may settle after resize
  // returns, hence the wait.
  ASSERT_EVENTUALLY(topLeftOf("dashboardRecentBills").y() > topLeftOf("dashboardSalesChart").y());
  EXPECT_TRUE(clippedTexts(screen.get()).empty());
  // 900 is the narrowest width that still keeps the four figures in one row.
  screen->resize(900, 900);
  QApplication::processEvents();
  EXPECT_GT(topLeftOf("dashboardRecentBills").y(), topLeftOf("dashboardSalesChart").y());
  // Looked up again after the resize, so the test doesn't depend on the screen keeping the same
  // widgets.
  stats = screen->findChildren<QWidget*>(QStringLiteral("dashboardStat"));
  ASSERT_EQ(stats.size(), 4);
  EXPECT_EQ(stats[0]->mapTo(screen.get(), QPoint()).y(), stats[3]->mapTo(screen.get(), QPoint()).y());
  EXPECT_TRUE(clippedTexts(screen.get()).empty());

  screen->resize(899, 900);
  // Gives -1 while there are not exactly four figures. Both sides of the condition below are then
  // -1, the comparison is false and the wait goes on, instead of an index running past the end.
  const auto statTop = [this](int i) {
    const auto found = screen->findChildren<QWidget*>(QStringLiteral("dashboardStat"));
    return found.size() == 4 ? found[i]->mapTo(screen.get(), QPoint()).y() : -1;
  };
  ASSERT_EVENTUALLY(statTop(1) < statTop(2));
  stats = screen->findChildren<QWidget*>(QStringLiteral("dashboardStat"));
  ASSERT_EQ(stats.size(), 4);
  // Below 900 pixels the figures form two rows of two: the first and second share a row, and the
  // third starts the next.
  EXPECT_EQ(stats[0]->mapTo(screen.get(), QPoint()).y(), stats[1]->mapTo(screen.get(), QPoint()).y());
  EXPECT_LT(stats[1]->mapTo(screen.get(), QPoint()).y(), stats[2]->mapTo(screen.get(), QPoint()).y());
}

TEST_F(DashboardScreenTest, QuickActionsFollowTableAndKitchenSwitches) {
  open();
  EXPECT_EQ(action(QStringLiteral("Tables")), nullptr);
  EXPECT_EQ(action(QStringLiteral("Kitchen")), nullptr);
  // With tables switched off, New Bill goes straight to billing. Once they are on, the same button
  // leads to the tables page, as checked further down.
  QTest::mouseClick(action(QStringLiteral("New Bill")), Qt::LeftButton);
  QTest::mouseClick(action(QStringLiteral("Returns")), Qt::LeftButton);
  QTest::mouseClick(action(QStringLiteral("Reports")), Qt::LeftButton);
  EXPECT_THAT(went, ::testing::ElementsAre(QStringLiteral("/billing"), QStringLiteral("/reports")));
  EXPECT_THAT(pushed, ::testing::ElementsAre(QStringLiteral("/returns")));

  runTaskToCompletion(container->notifier(tableManagementEnabledProvider)->setEnabled(true));
  runTaskToCompletion(container->notifier(kotEnabledProvider)->setEnabled(true));
  // The settings are stored by now, but the buttons follow later through the event loop.
  ASSERT_EVENTUALLY(action(QStringLiteral("Kitchen")) != nullptr && action(QStringLiteral("Tables")) != nullptr);
  // Leaves only the later clicks in went. The pushed list is not cleared, which is why its last
  // entry is checked below.
  went.clear();
  QTest::mouseClick(action(QStringLiteral("New Bill")), Qt::LeftButton);
  QTest::mouseClick(action(QStringLiteral("Kitchen")), Qt::LeftButton);
  EXPECT_THAT(went, ::testing::ElementsAre(QStringLiteral("/tables")));
  EXPECT_EQ(pushed.last(), QStringLiteral("/kitchen"));
}

TEST_F(DashboardScreenTest, AttendanceOpensTheScreenForAManagerAndThePinDialogForOthers) {
  open();
  QTest::mouseClick(action(QStringLiteral("Attendance")), Qt::LeftButton);
  EXPECT_EQ(pushed, QStringList{QStringLiteral("/attendance")});

  // The first click was made with the container's default, which allows managing. From here on the
  // same button has to open the dialog instead.
  container->notifier(canManageProvider)->set(false);
  QTest::mouseClick(action(QStringLiteral("Attendance")), Qt::LeftButton);
  ClockInOutDialog* dialog = nullptr;
  // The dialog is searched for again at each poll, and the null check comes first so that
  // isVisible is not called on a missing dialog.
  ASSERT_EVENTUALLY((dialog = screen->findChild<ClockInOutDialog*>()) != nullptr && dialog->isVisible());
  // Still one entry, so the second click opened the dialog without also pushing the page.
  EXPECT_EQ(pushed, QStringList{QStringLiteral("/attendance")});
  dialog->reject();
}

TEST_F(DashboardScreenTest, ChangingThePeriodReloadsAndNamesItWhenNothingSold) {
  addBill({.secondsAgo = 20 * 86400, .total = 300});  // only inside the 30 days
  open();
  auto* period = screen->findChild<QToolButton*>(QStringLiteral("dashboardChartPeriod"));
  EXPECT_EQ(period->text(), QStringLiteral("Last 7 days ▾"));
  // The sale is 20 days old, so the period has no sales: a text that names the period takes the
  // place of the chart.
  EXPECT_EQ(labels("dashboardNoSales"), QStringList{QStringLiteral("No sales in last 7 days")});
  EXPECT_EQ(child("dailySalesLineChart"), nullptr);

  QMenu* menu = period->menu();
  QStringList choices;
  for (QAction* choice : menu->actions()) choices << choice->text();
  EXPECT_THAT(choices, ::testing::ElementsAre(QStringLiteral("Last 7 days"), QStringLiteral("Last 14 days"),
                                              QStringLiteral("Last 30 days"), QStringLiteral("Last 90 days"),
                                              QStringLiteral("Last 6 months"), QStringLiteral("Last year")));
  // Index 2 is "Last 30 days" in the list just checked.
  menu->actions()[2]->trigger();
  // The loading state must be set before trigger returns. Without it the next wait could pass on
  // the data of the old period.
  EXPECT_EQ(screen->shown(), DashboardScreen::Shown::loading);
  ASSERT_EVENTUALLY_EQ(screen->shown(), DashboardScreen::Shown::data);
  // The button is looked up again instead of using period, which may point to a widget that the
  // reload replaced.
  EXPECT_EQ(screen->findChild<QToolButton*>(QStringLiteral("dashboardChartPeriod"))->text(),
            QStringLiteral("Last 30 days ▾"));
  // A cast of a null pointer stays null, so the check that follows still catches a missing chart.
  auto* chart = static_cast<DailySalesLineChart*>(child("dailySalesLineChart"));
  ASSERT_NE(chart, nullptr);
  // Thirty days are labelled at 0, 5, 10, 15, 20, 25 and 29, which makes seven.
  EXPECT_EQ(chart->bottomAxisLabels().size(), 7u);

  screen->findChild<QToolButton*>(QStringLiteral("dashboardChartPeriod"))->menu()->actions()[5]->trigger();
  ASSERT_EVENTUALLY_EQ(screen->shown(), DashboardScreen::Shown::data);
  // Read from the provider, since the number of points can't be counted from the labels.
  EXPECT_EQ(container->read(dashboardStatsProvider).value()->dailySeries.size(), 365u);
}

TEST_F(DashboardScreenTest, AFailedLoadShowsItsErrorAndRetryLoadsAgain) {
  // Shared with the provider's closure, so that the test can change the outcome between the first
  // load and the retry.
  auto failing = std::make_shared<bool>(true);
  // Replaces the fixture's container before any screen exists, so no widget is left with a
  // reference to the old one.
  container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      clockProvider.overrideWithValue(clock),
      dashboardStatsProvider.overrideWith([failing](Ref&) -> Task<DashboardStats> {
        // The flag is passed as a parameter because a coroutine keeps its parameters in its own
        // frame. A capture would live in this temporary lambda, which is gone when the expression
        // ends, possibly before the body has finished.
        return [](bool fail) -> Task<DashboardStats> {
          if (fail) throw std::runtime_error("disk I/O error");
          co_return DashboardStats{.todayBillCount = 3, .chartDays = 7};
        }(*failing);
      })});
  screen = std::make_unique<DashboardScreen>(*container, DashboardNavigation{[](const QString&) {}, [](const QString&) {}});
  screen->show();
  ASSERT_EVENTUALLY_EQ(screen->shown(), DashboardScreen::Shown::error);
  EXPECT_EQ(labels("dashboardErrorText"), QStringList{QStringLiteral("Error loading dashboard: disk I/O error")});
  *failing = false;
  // Retry calls the provider's function again, and that reads the flag anew: this time it gives
  // statistics with 3 bills.
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("dashboardRetry")), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(screen->shown(), DashboardScreen::Shown::data);
  EXPECT_EQ(statValues().value(1), QStringLiteral("3"));
}

TEST_F(DashboardScreenTest, PreviewOpensTheBillsLines) {
  const std::int64_t bill = addBill({.total = 100, .billNumber = 12});
  addLine(bill, QStringLiteral("Tea"), 2, 60);
  open();
  QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("dashboardPreviewBill")), Qt::LeftButton);
  BillPreviewDialog* dialog = nullptr;
  // Finding the dialog is not enough: its bill must have been loaded before the title is read.
  ASSERT_EVENTUALLY((dialog = screen->findChild<BillPreviewDialog*>()) != nullptr && dialog->loaded());
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(), QStringLiteral("Bill #12"));
  dialog->reject();
}

// Part units are dropped, not rounded: 61 seconds give 1 minute, 23 hours 59 minutes give 23
// hours, and 49 hours give 2 days. A bill dated in the future, here by 300 seconds, reads "Just
// now".
TEST(TimeSinceBill, CutsEachUnitTowardZero) {
  const QDateTime now(QDate(2025, 3, 15), QTime(12, 0));
  const std::vector<std::pair<qint64, const char*>> cases = {
      {-300, "Just now"},         {59, "Just now"},          {61, "1 mins ago"},
      {59 * 60, "59 mins ago"},   {60 * 60, "1 hours ago"},  {(23 * 60 + 59) * 60, "23 hours ago"},
      {24 * 3600, "1 days ago"},  {49 * 3600, "2 days ago"}};
  for (const auto& [secondsAgo, text] : cases) {
    EXPECT_EQ(timeSinceBill(now, now.addSecs(-secondsAgo)), QString::fromUtf8(text)) << secondsAgo;
  }
}

// Each day sells 10 except the middle one, which gets best: with 7 days that is index 3. To be the
// highest day, best has to be more than 10.
std::vector<DailySalesPoint> chartSeries(int days, double best = 100) {
  std::vector<DailySalesPoint> series;
  for (int i = 0; i < days; ++i) {
    series.push_back({QDate(2025, 1, 1).addDays(i), Money::fromRupees(i == days / 2 ? best : 10)});
  }
  return series;
}

std::vector<int> labelledDays(const DailySalesLineChart& chart) {
  std::vector<int> indices;
  for (const auto& [index, text] : chart.bottomAxisLabels()) indices.push_back(index);
  return indices;
}

// Longer periods are labelled in even steps: 3 days for 14, 5 for 30 and 31 for 365. The last day
// gets its label even when it is closer than a step, as with 12 and 13.
TEST(DailySalesLineChart, LabelsEveryDayUpToAWeekThenEveryKthDayAndTheLast) {
  EXPECT_THAT(labelledDays(DailySalesLineChart(chartSeries(7), false, QStringLiteral("₹"))),
              ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 6));
  EXPECT_THAT(labelledDays(DailySalesLineChart(chartSeries(14), false, QStringLiteral("₹"))),
              ::testing::ElementsAre(0, 3, 6, 9, 12, 13));
  EXPECT_THAT(labelledDays(DailySalesLineChart(chartSeries(30), false, QStringLiteral("₹"))),
              ::testing::ElementsAre(0, 5, 10, 15, 20, 25, 29));
  EXPECT_THAT(labelledDays(DailySalesLineChart(chartSeries(365), false, QStringLiteral("₹"))),
              ::testing::ElementsAre(0, 31, 62, 93, 124, 155, 186, 217, 248, 279, 310, 341, 364));
  const DailySalesLineChart week(chartSeries(7), false, QStringLiteral("₹"));
  EXPECT_EQ(week.bottomAxisLabels().front().second, QStringLiteral("1/1"));
}

// Each pair sits on the two sides of a limit: 14 days still show dots and 15 don't, while 2 points
// are joined straight and 3 are curved.
TEST(DailySalesLineChart, DotsBelowFifteenDaysCurvesFromThree) {
  EXPECT_TRUE(DailySalesLineChart(chartSeries(14), false, {}).showsDots());
  EXPECT_FALSE(DailySalesLineChart(chartSeries(15), false, {}).showsDots());
  EXPECT_FALSE(DailySalesLineChart(chartSeries(2), false, {}).isCurved());
  EXPECT_TRUE(DailySalesLineChart(chartSeries(3), false, {}).isCurved());
}

TEST(DailySalesLineChart, LeftAxisRunsToTheBestDayPlusFifteenPercentInCompactAmounts) {
  const DailySalesLineChart chart(chartSeries(7, 2000), true, QStringLiteral("₹"));
  EXPECT_DOUBLE_EQ(chart.maximumY(), 2300);
  // The best day of 2000 plus 15 percent is 2300, split into four steps of 575. The values 0, 575,
  // 1150, 1725 and 2300 are then shortened, with one decimal from a thousand up.
  EXPECT_THAT(chart.leftAxisLabels(),
              ::testing::ElementsAre(QStringLiteral("₹0"), QStringLiteral("₹575"), QStringLiteral("₹1.1K"),
                                     QStringLiteral("₹1.7K"), QStringLiteral("₹2.3K")));
  // An empty series gives 1, not 0, so the axis still has a height.
  EXPECT_DOUBLE_EQ(DailySalesLineChart({}, false, {}).maximumY(), 1);
}

// The unit is chosen before rounding: 999999 is below a million, so it stays in thousands and
// rounds up to 1000.0K.
TEST(CompactSalesAmount, ShortensThousandsAndMillions) {
  const std::vector<std::pair<double, const char*>> cases = {
      {950, "950"}, {1000, "1.0K"}, {1500, "1.5K"}, {999999, "1000.0K"}, {1000000, "1.0M"}, {1200000, "1.2M"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(compactSalesAmount(amount), QString::fromUtf8(text)) << amount;
}

}  // namespace
}  // namespace morvado::testing
