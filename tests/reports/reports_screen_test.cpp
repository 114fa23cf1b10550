/*
 * Checks the reports screen as it is shown: figures, tables, charts, presets and the moment each
 * tab loads. A test writes bills, items or expenses to the database first, then calls open(),
 * which returns once no built area is still waiting. page() chooses a tab, waits again and returns
 * its widget, and the helpers read labels from it by object name and by the properties set on
 * them. Expected amounts are worked out from the bills each test adds, so a change to a bill needs
 * its figures changed too.
 */
#include "core/database/generated/kot_tickets_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "features/reports/data/table_report.h"
#include "features/reports/presentation/category_ring_chart.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/reports_screen.h"
#include "reports/reports_screen_fixture.h"
#include "support/clipped_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <map>

namespace morvado::testing {
namespace {

// The Tables tab shows this text both for a range with no bills and for one whose bills have no
// table.
const QString kNoTableBills = QStringLiteral("No table bills in this period. Bills billed on a table show up here.");

// Adds waiting and reading to the fixture. Areas load after the screen shows, so figures are read
// only after settle(), which open() and page() call themselves.
class ReportsScreenTest : public ReportsScreenFixture {
 protected:
  // Hides the fixture's open(), so that a test here starts with the first tab already loaded.
  void open(int width = 1200) {
    ReportsScreenFixture::open(width);
    settle();
  }
  void settle() {
    ASSERT_EVENTUALLY(allAreasDone());
  }
  // True when at least one area exists and none is waiting. Without the first condition, a screen
  // that has not built its areas yet would pass as loaded. Areas of tabs built earlier count too,
  // even while another tab is in front.
  bool allAreasDone() const {
    bool any = false;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
      auto* area = dynamic_cast<ReportArea*>(widget);
      if (!area) continue;
      if (area->state() == ReportArea::State::waiting) return false;
      any = true;
    }
    return any;
  }
  // The tab chosen, once its figures show: a tab is built and read when it is first chosen.
  QWidget* page(int tab) {
    // The tests use these indexes: 0 overview, 1 categories, 2 tax, 3 inventory, 4 payments, 5
    // tables.
    screen->tabBar()->setCurrentIndex(tab);
    settle();
    QApplication::processEvents();
    for (QWidget* widget : screen->findChildren<QWidget*>(QStringLiteral("reportsTab"))) {
      // Pages built earlier remain children of the screen, so the one not hidden within it is the
      // chosen one. With none, the result is null.
      if (widget->isVisibleTo(screen.get())) return widget;
    }
    return nullptr;
  }
  // Keyed by the caption kept as a property on the value's parent, so the order of the cards does
  // not matter. If two cards had the same caption, the later one would win.
  std::map<QString, QString> kpis(QWidget* root) const {
    std::map<QString, QString> shown;
    for (QLabel* value : root->findChildren<QLabel*>(QStringLiteral("reportKpiValue"))) {
      shown[value->parentWidget()->property("kpiLabel").toString()] = value->text();
    }
    return shown;
  }
  // A missing label and an empty one give equal results, since Qt compares a null string equal to
  // an empty one.
  static QString text(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }
  // The texts of a table's column, or a property of its cells, top to bottom.
  static QStringList column(QWidget* root, int index, const char* property = nullptr) {
    // Cells are found in the order of the widget tree, so the map sorts them by their row number.
    // Rows without a cell in this column are left out, not returned as empty texts.
    std::map<int, QString> byRow;
    for (QLabel* cell : root->findChildren<QLabel*>(QStringLiteral("reportCell"))) {
      if (cell->property("column").toInt() != index) continue;
      byRow[cell->property("row").toInt()] = property ? cell->property(property).toString() : cell->text();
    }
    QStringList texts;
    for (const auto& [row, shown] : byRow) texts << shown;
    return texts;
  }
  static QStringList allTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
};

// Sales are 105 + 200.10 + 0.50 = 305.60 over 2 bills, so the average is 152.80. Neither the
// voided 999 nor the bill of 40 days ago enters these figures.
TEST_F(ReportsScreenTest, OverviewFiguresAndProfitAgreeWithTheBillsToThePaisa) {
  addSale({.at = local(1, 10),
           .lines = {{.name = "Tea", .quantity = 2, .total = 105, .taxPercent = 5, .cost = 20}},
           .tax = 5});
  addSale({.at = local(0, 9),
           .lines = {{.name = "Rice", .quantity = 1, .total = 200.10, .cost = 150},
                     {.name = "Dal", .quantity = 1, .total = 0.5}},
           .paymentMode = QStringLiteral("UPI")});
  addSale({.at = local(0, 9, 30), .lines = {{.name = "Cake", .total = 999}}, .voided = true});
  addSale({.at = local(40, 9), .lines = {{.name = "Old", .total = 70}}});  // before the range
  open();
  QWidget* overview = page(0);
  ASSERT_NE(overview, nullptr);

  // Rice leads with 200.10 in sales, although Tea sold more pieces, 2 against 1.
  EXPECT_EQ(kpis(overview), (std::map<QString, QString>{{QStringLiteral("Total Sales"), money("305.60")},
                                                        {QStringLiteral("Transactions"), QStringLiteral("2")},
                                                        {QStringLiteral("Avg Order Value"), money("152.80")},
                                                        {QStringLiteral("Top Selling Item"), QStringLiteral("Rice")}}));
  // Net sales leave out the tax: 305.60 - 5 = 300.60. Cost is 2 × 20 + 150 = 190, which leaves
  // 110.60, and 110.60 / 300.60 gives the margin of 36.8%.
  EXPECT_EQ(text(overview, "profitNetSales"), money("300.60"));
  EXPECT_EQ(text(overview, "profitCogs"), money("190.00"));
  EXPECT_EQ(text(overview, "profitGross"), money("110.60"));
  EXPECT_EQ(text(overview, "profitNet"), money("110.60"));
  // Nothing was returned in the range, so no refund amount is shown.
  EXPECT_EQ(text(overview, "profitRefunds"), QString());
  EXPECT_THAT(allTexts(overview), ::testing::Contains(QStringLiteral("2 bills, voided excluded")));
  EXPECT_THAT(allTexts(overview), ::testing::Contains(QStringLiteral("Margin 36.8%")));
  // The one line is Dal, sold without a cost.
  EXPECT_EQ(text(overview, "profitMissingCost"),
            QStringLiteral("1 sold line(s) have no cost price, so profit is overstated. Add cost prices in Inventory "
                           "or receive stock through Purchase orders."));

  // Newest first, the voided bill marked as what it is.
  EXPECT_THAT(column(overview, 4), ::testing::ElementsAre(money("999.00"), money("200.60"), money("105.00")));
  // A voided bill stays in the list of transactions although the totals above leave it out.
  EXPECT_THAT(column(overview, 5), ::testing::ElementsAre(QStringLiteral("Voided"), QStringLiteral("Completed"),
                                                          QStringLiteral("Completed")));
  // Cash by its banknotes, every other mode by a card.
  EXPECT_THAT(column(overview, 3), ::testing::ElementsAre(QStringLiteral("Cash"), QStringLiteral("UPI"),
                                                          QStringLiteral("Cash")));
  EXPECT_THAT(column(overview, 3, "icon"), ::testing::ElementsAre(QStringLiteral("payments"),
                                                                  QStringLiteral("credit_card"),
                                                                  QStringLiteral("payments")));

  QTest::mouseClick(overview->findChild<QPushButton*>(QStringLiteral("reportsOpenExpenses")), Qt::LeftButton);
  // The screen hands the place to go to the callback given by the fixture, which collects it in
  // pushed.
  EXPECT_EQ(pushed, QStringList{QStringLiteral("/expenses")});
}

// Gross profit is 1000 - 400 = 600, and the rent takes it to 350.
TEST_F(ReportsScreenTest, ProfitCountsRecurringExpensesThatFellDueBeforeOpening) {
  addSale({.at = local(5, 10), .lines = {{.name = "Tea", .total = 1000, .cost = 400}}});
  // Rent due three days ago, not yet booked: the template alone counts as no expense.
  await(db->insert(db->expenses(), ExpensesCompanion::insert(QStringLiteral("Rent"), 250,
                                                             {.expenseDate = local(3, 9),
                                                              .isRecurring = true,
                                                              .recurrenceInterval = std::optional(QStringLiteral("monthly")),
                                                              .nextDueDate = std::optional(local(3, 9))})));
  // The rent has to be in the database before the screen opens, since opening is what books it. It
  // must count once: the template and its booking together would show 500.
  open();
  QWidget* overview = page(0);
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(text(overview, "profitGross"), money("600.00"));
  EXPECT_EQ(text(overview, "profitExpenses"), money("250.00"));
  EXPECT_EQ(text(overview, "profitNet"), money("350.00"));
}

// A preset ends today and counts today as one of its days, so "7 days" starts 6 days back and "30
// days" 29 back. The opening range is one day longer than "30 days".
TEST_F(ReportsScreenTest, PresetsAndThePickerSetWholeDaysAndAlwaysReload) {
  open();
  EXPECT_EQ(screen->firstDay(), today().addDays(-30));  // 31 days at first
  EXPECT_EQ(screen->lastDay(), today());
  const struct {
    const char* chip;
    QDate first;
  } cases[] = {{"Today", today()},
               {"7 days", today().addDays(-6)},
               {"30 days", today().addDays(-29)},
               {"This month", QDate(today().year(), today().month(), 1)}};
  for (const auto& preset : cases) {
    // Read before the click, to check that each preset reloads exactly once. This holds even when
    // the days stay the same, as for "This month" after "Today" on the first of a month.
    const int before = screen->reloadCount();
    for (auto* chip : screen->findChildren<QPushButton*>(QStringLiteral("reportsPreset"))) {
      if (chip->text() == QString::fromUtf8(preset.chip)) QTest::mouseClick(chip, Qt::LeftButton);
    }
    EXPECT_EQ(screen->firstDay(), preset.first) << preset.chip;
    EXPECT_EQ(screen->lastDay(), today()) << preset.chip;
    EXPECT_EQ(screen->reloadCount(), before + 1) << preset.chip;
  }
  screen->choosePreset(ReportsScreen::Preset::today);
  // The query ends at the start of the day after the last one, so bills late in the evening are
  // still inside. Both ends come from startOfDay() and not from adding 24 hours, which would be
  // wrong on a day when the clocks change.
  const ReportRange todayOnly = screen->queryRange();
  EXPECT_EQ(todayOnly.fromSeconds(), today().startOfDay().toSecsSinceEpoch());
  EXPECT_EQ(todayOnly.toSeconds(), today().addDays(1).startOfDay().toSecsSinceEpoch());

  const int before = screen->reloadCount();
  // No turn of the event loop may come between this call and the check for waiting areas below, or
  // the reads could already be done.
  screen->setRange(screen->firstDay(), screen->lastDay());
  EXPECT_EQ(screen->reloadCount(), before + 1);
  EXPECT_FALSE(allAreasDone());  // the same days load afresh
  settle();
}

// At a width of 700 the button has a fixed word, and at 1200 the days with a dash between them.
// The label follows a resize, so the second check waits for it.
TEST_F(ReportsScreenTest, RangeButtonReadsDatesOnCompactWindows) {
  open(700);
  EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("reportsRange"))->text(), QStringLiteral("Dates"));
  screen->resize(1200, 900);
  ASSERT_EVENTUALLY(screen->findChild<QPushButton*>(QStringLiteral("reportsRange"))->text().contains(u'–'));
}

// Cash takes 100 and UPI 200 + 100 = 300 of 400 in all, so the shares are 25% and 75%. Drinks and
// Food divide the same way, because Tea was paid in cash and Rice by UPI.
TEST_F(ReportsScreenTest, SharesOfPaymentModesAndCategories) {
  const std::int64_t drinks = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Drinks"))));
  const std::int64_t food = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Food"))));
  const std::int64_t tea = await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Tea"), drinks, 10)));
  const std::int64_t rice = await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Rice"), food, 10)));
  // The itemId links the line to an item and through it to a category; the name alone is not what
  // the chart groups by here.
  addSale({.at = local(0, 9), .lines = {{.name = "Tea", .total = 100, .itemId = tea}}, .paymentMode = "Cash"});
  addSale({.at = local(0, 10), .lines = {{.name = "Rice", .total = 200, .itemId = rice}}, .paymentMode = "UPI"});
  addSale({.at = local(0, 11), .lines = {{.name = "Rice", .total = 100, .itemId = rice}}, .paymentMode = "UPI"});
  open();

  QWidget* payments = page(4);
  QStringList shares;
  for (QLabel* share : payments->findChildren<QLabel*>(QStringLiteral("paymentModeShare"))) shares << share->text();
  // Largest share first, although the cash bill is the oldest.
  EXPECT_THAT(shares, ::testing::ElementsAre(QStringLiteral("75.0% of sales"), QStringLiteral("25.0% of sales")));
  EXPECT_THAT(allTexts(payments), ::testing::Contains(QStringLiteral("2 bills · ") + money("300.00")));
  EXPECT_THAT(column(payments, 1), ::testing::ElementsAre(QStringLiteral("Rice"), QStringLiteral("Tea")));

  QWidget* categories = page(1);
  auto* ring = dynamic_cast<CategoryRingChart*>(categories->findChild<QWidget*>(QStringLiteral("categoryRingChart")));
  ASSERT_NE(ring, nullptr);
  // The ring shows whole percents, where the payment tab keeps one decimal.
  EXPECT_THAT(ring->sectionTitles(), ::testing::ElementsAre(QStringLiteral("75%"), QStringLiteral("25%")));
  EXPECT_THAT(column(categories, 0), ::testing::ElementsAre(QStringLiteral("Food"), QStringLiteral("Drinks")));
}

// The tabs show quantities as the files write them: 1.5 kg stays 1.5, whole quantities have no decimals.
TEST_F(ReportsScreenTest, QuantitiesShowAsTheReportFilesWriteThem) {
  addSale({.at = local(0, 9),
           .lines = {{.name = "Rice", .quantity = 1.5, .total = 90, .taxPercent = 5, .hsn = QStringLiteral("1006")},
                     {.name = "Tea", .quantity = 2, .total = 40, .hsn = QStringLiteral("0902")}}});
  open();
  // The tax tab and the item list of the payments tab must agree on the form of a quantity.
  EXPECT_THAT(column(page(2), 2), ::testing::ElementsAre(QStringLiteral("1.5"), QStringLiteral("2")));
  EXPECT_THAT(column(page(4), 2), ::testing::ElementsAre(QStringLiteral("1.5"), QStringLiteral("2")));
}

// A day of returns and no sales takes cost of goods back: it shows with one sign, a plus.
TEST_F(ReportsScreenTest, CostOfGoodsTakenBackByReturnsShowsWithOneSign) {
  // Sold before the range, so only the return counts in it: one Rice at a cost of 30 comes back.
  const std::int64_t sold = addSale({.at = local(40, 9), .lines = {{.name = "Rice", .quantity = 2, .total = 100, .cost = 30}}});
  addReturn({.at = local(0, 10), .billId = sold, .lines = {{.name = "Rice", .total = 50}}});
  open();
  QWidget* overview = page(0);
  EXPECT_EQ(text(overview, "profitCogs"), money("30.00"));
  EXPECT_THAT(allTexts(overview), ::testing::Contains(QStringLiteral("+ Cost of goods")));
  // The amount is shown without its minus because the caption already has the plus. No label may
  // contain "-30", wherever it stands on the page.
  for (const QString& shown : allTexts(overview)) EXPECT_FALSE(shown.contains(QStringLiteral("-30"))) << shown.toStdString();
}

// The totals fall from 700 to 100 in the order the categories are added, so a legend sorted by
// sales must list them as names does.
TEST_F(ReportsScreenTest, CategoryLegendNamesEveryCategoryInItsColourAndScrollsWhenTheyDoNotFit) {
  QStringList names;
  for (int i = 1; i <= 7; ++i) {
    const QString name = QStringLiteral("Category with a long name %1").arg(i);
    names << name;
    const std::int64_t category = await(db->insert(db->categories(), CategoriesCompanion::insert(name)));
    const std::int64_t item = await(db->insert(db->items(), ItemsCompanion::insert(name, category, 10)));
    addSale({.at = local(0, 9), .lines = {{.name = name, .total = 800.0 - i * 100, .itemId = item}}});
  }
  open(700);
  QWidget* categories = page(1);
  auto* legend = categories->findChild<QScrollArea*>(QStringLiteral("categoryLegend"));
  ASSERT_NE(legend, nullptr);
  QStringList shown;
  for (QLabel* name : legend->findChildren<QLabel*>(QStringLiteral("categoryLegendName"))) shown << name->text();
  EXPECT_EQ(shown, names);
  const QList<QLabel*> swatches = legend->findChildren<QLabel*>(QStringLiteral("categoryLegendSwatch"));
  ASSERT_EQ(swatches.size(), 7);
  // The seventh category has the index 6 and takes the colour of index 0 again, so a swatch must
  // follow the same rule as the ring.
  EXPECT_TRUE(swatches[6]->styleSheet().contains(categoryRingColor(0).name()));
  // A maximum above 0 means the legend is wider than its viewport. It is known only after layout,
  // hence the wait.
  ASSERT_EVENTUALLY(legend->horizontalScrollBar()->maximum() > 0);
  // Long names must be reached by scrolling, not cut short.
  EXPECT_TRUE(clippedTexts(legend).empty());
}

// When every value is 0 there is no sum to divide by, and each section still gets a title. The
// colours repeat after six.
TEST(CategoryRingChart, AllZeroGivesZeroTitlesAndTheSeventhTakesTheFirstColour) {
  EXPECT_THAT(CategoryRingChart({0, 0}).sectionTitles(), ::testing::ElementsAre(QStringLiteral("0%"), QStringLiteral("0%")));
  EXPECT_THAT(CategoryRingChart({5}).sectionTitles(),
              ::testing::ElementsAre(QStringLiteral("100%")));
  EXPECT_EQ(categoryRingColor(6), categoryRingColor(0));
}

// Sugar with 0 is out and Salt with 3 is low. The other three items each have a reason not to be
// listed.
TEST_F(ReportsScreenTest, CriticalStockListsOnlyItemsThatAreLowOrOut) {
  addItem({.name = "Sugar", .stock = 0});
  addItem({.name = "Salt", .stock = 3});
  addItem({.name = "Flour", .stock = 50});               // well stocked: no badge, not listed
  // Oil has 4 left and a threshold of 2 of its own, so it is not low, though it has only one more
  // than Salt.
  addItem({.name = "Oil", .stock = 4, .lowStockThreshold = 2});
  // Unlimited stock is never out, even with a count of 0.
  addItem({.name = "Water", .stock = 0, .unlimited = true});
  open();
  QWidget* inventory = page(3);
  EXPECT_THAT(column(inventory, 0), ::testing::ElementsAre(QStringLiteral("Sugar"), QStringLiteral("Salt")));
  EXPECT_THAT(column(inventory, 3), ::testing::ElementsAre(QStringLiteral("Out of Stock"), QStringLiteral("Low Stock")));
  EXPECT_EQ(kpis(inventory).at(QStringLiteral("Total Items")), QStringLiteral("5"));
  // Sugar counts as out of stock only, not as low as well, so the two cards do not overlap. The
  // total counts all five items, listed or not.
  EXPECT_EQ(kpis(inventory).at(QStringLiteral("Low Stock")), QStringLiteral("1"));
  EXPECT_EQ(kpis(inventory).at(QStringLiteral("Out of Stock")), QStringLiteral("1"));
}

// The one item is unlimited, so the inventory tab has something to judge and nothing to warn
// about.
TEST_F(ReportsScreenTest, AnEmptyRangeSaysSoInEveryArea) {
  addItem({.name = "Water", .stock = 0, .unlimited = true});
  open();
  QWidget* overview = page(0);
  EXPECT_EQ(kpis(overview).at(QStringLiteral("Total Sales")), money("0.00"));
  EXPECT_EQ(kpis(overview).at(QStringLiteral("Top Selling Item")), QStringLiteral("N/A"));
  QStringList shown = allTexts(overview);
  // With no net sales there is nothing to divide by, and the margin reads 0.0%.
  EXPECT_THAT(shown, ::testing::Contains(QStringLiteral("Margin 0.0%")));
  EXPECT_THAT(shown, ::testing::Contains(QStringLiteral("0 bills, voided excluded")));
  EXPECT_THAT(shown, ::testing::Contains(QStringLiteral("No sales recorded for this date range")));
  EXPECT_THAT(shown, ::testing::Contains(QStringLiteral("No transactions found")));
  EXPECT_THAT(allTexts(page(1)), ::testing::Contains(QStringLiteral("No data available")));
  // Contains compares whole texts, so this has to be a label of its own beside "No data
  // available".
  EXPECT_THAT(allTexts(page(1)), ::testing::Contains(QStringLiteral("No data")));
  EXPECT_THAT(allTexts(page(2)), ::testing::Contains(QStringLiteral("No tax data found for selected dates")));
  EXPECT_THAT(allTexts(page(3)), ::testing::Contains(QStringLiteral("All items are sufficiently stocked!")));
  EXPECT_THAT(allTexts(page(4)), ::testing::Contains(QStringLiteral("No payments in selected period")));
  EXPECT_THAT(allTexts(page(4)), ::testing::Contains(QStringLiteral("No item sales in selected period")));
  EXPECT_THAT(allTexts(page(5)), ::testing::Contains(kNoTableBills));
}

// T1 has 100 + 200.50 = 300.50 over 2 bills, an average of 150.25. The bill without a table is
// also 300.50, so each row holds 50% of 601.00.
TEST_F(ReportsScreenTest, TablesTabShowsEachTableAndSavesTheReport) {
  const std::int64_t lunch = addSale({.at = local(1, 13), .lines = {{.total = 100}}, .tableLabel = "T1"});
  addSale({.at = local(0, 9), .lines = {{.total = 200.50}}, .tableLabel = "T1"});
  addSale({.at = local(2, 10), .lines = {{.total = 300.50}}});
  KotTicketsCompanion ticket = KotTicketsCompanion::insert(1, QStringLiteral("[]"));
  // The ticket is tied to the lunch bill, which is how its count and its waiter come to stand in
  // the row of T1.
  ticket.billId = lunch;
  ticket.staffName = QStringLiteral("Ravi");
  await(db->insert(db->kotTickets(), std::move(ticket)));
  open();
  QWidget* tables = page(5);

  // The cards count bills with a table only; the counter bill appears in the rows below but not
  // here.
  EXPECT_EQ(kpis(tables), (std::map<QString, QString>{{QStringLiteral("Table sales"), money("300.50")},
                                                      {QStringLiteral("Table bills"), QStringLiteral("2")},
                                                      {QStringLiteral("Avg. table bill"), money("150.25")},
                                                      {QStringLiteral("Top table"), QStringLiteral("T1")}}));
  EXPECT_THAT(column(tables, 0), ::testing::ElementsAre(QStringLiteral("T1"), QStringLiteral("Counter / takeaway")));
  EXPECT_THAT(column(tables, 1), ::testing::ElementsAre(QStringLiteral("2"), QStringLiteral("1")));
  EXPECT_THAT(column(tables, 2), ::testing::ElementsAre(money("300.50"), money("300.50")));
  EXPECT_THAT(column(tables, 3), ::testing::ElementsAre(money("150.25"), money("300.50")));
  // T1 has one bill at 13:00 for 100 and one at 9:00 for 200.50, and 9 AM is the hour shown.
  EXPECT_THAT(column(tables, 5), ::testing::ElementsAre(QStringLiteral("9 AM"), QStringLiteral("10 AM")));
  // A row without tickets shows a dash here, while the saved file has 0 for the count and an empty
  // text for the waiters.
  EXPECT_THAT(column(tables, 6), ::testing::ElementsAre(QStringLiteral("1"), QStringLiteral("—")));
  EXPECT_THAT(column(tables, 7), ::testing::ElementsAre(QStringLiteral("Ravi"), QStringLiteral("—")));
  QStringList shares;
  for (QLabel* share : tables->findChildren<QLabel*>(QStringLiteral("tableShareText"))) shares << share->text();
  EXPECT_THAT(shares, ::testing::ElementsAre(QStringLiteral("50%"), QStringLiteral("50%")));

  // The fixture puts the messenger on a widget of its own; here it is installed on the screen
  // before the export can report anything.
  SnackBarMessenger::install(screen.get(), clock);
  auto* exportCsv = tables->findChild<QPushButton*>(QStringLiteral("tablesExportCsv"));
  ASSERT_NE(exportCsv, nullptr);
  // Given without an extension; the file is expected with .csv added.
  saveDialog->answer = folder.path() + QStringLiteral("/tables");
  QTest::mouseClick(exportCsv, Qt::LeftButton);
  ASSERT_EVENTUALLY(QFile::exists(saveDialog->answer + QStringLiteral(".csv")));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save table report"));
  EXPECT_EQ(saveDialog->askedName, QStringLiteral("table_report_") + today().toString(QStringLiteral("yyyyMMdd")) +
                                       QStringLiteral(".csv"));
  QFile saved(saveDialog->answer + QStringLiteral(".csv"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Texts are quoted and numbers are not. Lines end in a plain line feed with none after the last,
  // unlike the daily sales file, which ends in one.
  EXPECT_EQ(QString::fromUtf8(saved.readAll()),
            QStringLiteral("Table,Bills,Sales,Average bill,Share %,Busiest hour,KOTs,Waiters\n"
                           "\"T1\",2,300.50,150.25,50.0,\"9 AM\",1,\"Ravi\"\n"
                           "\"Counter / takeaway\",1,300.50,300.50,50.0,\"10 AM\",0,\"\""));

  // A folder that is not there: the file cannot be written, and the shop is told.
  saveDialog->answer = folder.path() + QStringLiteral("/gone/tables.csv");
  QTest::mouseClick(exportCsv, Qt::LeftButton);
  ASSERT_EVENTUALLY(scaffoldMessengerKey() && scaffoldMessengerKey()->current() &&
                    scaffoldMessengerKey()->current()->message().startsWith(QStringLiteral("Export failed: ")));
}

// Opening builds the overview alone. Each other tab is built when first chosen, with the range of
// that moment and not the one the screen opened with.
TEST_F(ReportsScreenTest, EachTabIsBuiltAndReadWhenFirstShownOverTheDaysTheHeaderShows) {
  addSale({.at = local(0, 9), .lines = {{.total = 100}}, .tableLabel = "T1"});
  addSale({.at = local(10, 13), .lines = {{.total = 250}}, .tableLabel = "T2"});
  open();
  // Counts the pages that exist, hidden ones included, so it shows which tabs have been built so
  // far.
  auto builtPages = [this] { return screen->findChildren<QWidget*>(QStringLiteral("reportsTab")).size(); };
  EXPECT_EQ(builtPages(), 1);
  EXPECT_EQ(screen->findChild<ReportArea*>(QStringLiteral("tablesArea")), nullptr);

  // Chosen after the range changed, a tab shows the days the header shows.
  screen->choosePreset(ReportsScreen::Preset::today);
  settle();
  QWidget* tables = page(5);
  // T2's bill is 10 days old, so reading the opening range would give 2 here.
  EXPECT_EQ(kpis(tables).at(QStringLiteral("Table bills")), QStringLiteral("1"));
  EXPECT_EQ(kpis(tables).at(QStringLiteral("Top table")), QStringLiteral("T1"));
  EXPECT_EQ(builtPages(), 2);

  // While the history shows, a tab chosen reads nothing; it is built once the analytics show again.
  screen->choosePreset(ReportsScreen::Preset::sevenDays);
  settle();
  screen->showView(ReportsScreen::View::history);
  screen->tabBar()->setCurrentIndex(4);
  // Gives the tab change a chance to build the page, so that finding no payments area means
  // something.
  QApplication::processEvents();
  EXPECT_EQ(screen->findChild<ReportArea*>(QStringLiteral("paymentsArea")), nullptr);
  screen->showView(ReportsScreen::View::analytics);
  settle();
  QWidget* payments = page(4);
  ASSERT_NE(payments, nullptr);
  // Seven days reach back to 6 days ago, so the 250 of T2 is still outside.
  EXPECT_THAT(allTexts(payments), ::testing::Contains(QStringLiteral("1 bills · ") + money("100.00")));
  screen->setRange(today().addDays(-30), today());
  // The Tables page was built for today alone; after the range widens, it has to load again and
  // show both bills.
  EXPECT_EQ(kpis(page(5)).at(QStringLiteral("Table bills")), QStringLiteral("2"));
}

// Five presses of the right key lead from the first tab to index 5, past the edge of a window 420
// wide.
TEST_F(ReportsScreenTest, ATabChosenWithTheKeysComesIntoViewOnANarrowWindow) {
  open(420);
  QTabBar* tabs = screen->tabBar();
  tabs->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(tabs, Qt::Key_Right);
  ASSERT_EQ(tabs->currentIndex(), 5);
  const auto* strip = screen->findChild<QScrollArea*>(QStringLiteral("reportsTabStrip"));
  // The tabs must be wider than the strip, or the last one would be in view without any scrolling.
  ASSERT_LT(strip->viewport()->width(), tabs->width());
  // The tab bar moves inside the viewport, so its negated position is the visible corner in its
  // own coordinates: at x = -200 the view starts at 200. tabRect() uses the same coordinates.
  const QRect inView(-tabs->pos(), strip->viewport()->size());
  EXPECT_TRUE(inView.contains(tabs->tabRect(5)));
}

// A label of blanks counts as no table, so both bills belong to the counter. With no table bill in
// the range the tab shows its empty text, and the export button is not built at all.
TEST_F(ReportsScreenTest, TablesTabWithOnlyCounterBillsOffersNoExport) {
  addSale({.at = local(0, 9), .lines = {{.total = 120}}, .tableLabel = "  "});
  addSale({.at = local(0, 10), .lines = {{.total = 80}}});
  open();
  QWidget* tables = page(5);
  EXPECT_THAT(allTexts(tables), ::testing::Contains(kNoTableBills));
  EXPECT_EQ(tables->findChild<QPushButton*>(QStringLiteral("tablesExportCsv")), nullptr);
}

}  // namespace
}  // namespace morvado::testing
