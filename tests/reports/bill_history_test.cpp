/*
 * Drives the reports screen's bill history and retail views with real clicks and compares what
 * they show with the rows in the database. Bills are put in first, by the fixture's helpers or by
 * plain SQL, and then the history is opened, a row is clicked for its dialog, and a bill may be
 * voided through the reason dialog. Loading goes on after a click returns, so each step waits for
 * the view, the dialog or the message before it reads. Staff sign-in and the GST switch are
 * changed through the same container that the screen uses.
 */
#include "core/database/generated/customers_table.h"
#include "features/settings/data/gst_settings.h"
#include "features/billing/presentation/void_reason_dialog.h"
#include "features/reports/presentation/bill_history_items_dialog.h"
#include "features/reports/presentation/bill_history_view.h"
#include "features/reports/presentation/retail_view.h"
#include "features/staff/data/current_staff.h"
#include "reports/reports_screen_fixture.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

namespace morvado::testing {
namespace {

// Adds to the reports fixture the steps the tests share: opening the history, reading labels and
// cells by name or place, opening a bill and answering the void question.
class BillHistoryTest : public ReportsScreenFixture {
 protected:
  // Expects and does not assert, because an assertion that returns early needs a void function. A
  // missing view therefore comes back as null, and the wait is skipped for it.
  BillHistoryView* openHistory() {
    open();
    click(button("reportsHistory"));
    BillHistoryView* history = screen->historyView();
    EXPECT_NE(history, nullptr);
    if (history) EXPECT_TRUE(waitUntil([history] { return history->loaded(); }));
    return history;
  }
  // Needed after every step that makes the history read again, since labels and rows are looked up
  // afresh and may still be the old ones.
  void waitForHistory() {
    ASSERT_EVENTUALLY(screen->historyView()->loaded());
  }
  // A missing label gives an empty string, so a comparison with expected text fails without a
  // crash.
  QString shown(const char* name) const {
    auto* label = screen->historyView()->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }
  QTableWidget* table() const { return screen->historyView()->table(); }
  // Neither the table nor the cell is checked for null, so the history must be loaded and must
  // have that row.
  QString cell(int row, int column) const { return table()->item(row, column)->text(); }
  // Clicks the bill's row (its date, or "View"), as the owner picks it from the list.
  BillHistoryItemsDialog* openRow(int row, int column = 0) {
    QTableWidget* bills = table();
    EXPECT_TRUE(waitUntil([bills] { return bills->isVisible(); }));
    // Lets pending layout work finish, as the cell's rectangle is taken from the current geometry.
    // The click goes to the viewport because that rectangle is in the viewport's coordinates.
    QApplication::processEvents();
    QTest::mouseClick(bills->viewport(), Qt::LeftButton, {}, bills->visualItemRect(bills->item(row, column)).center());
    BillHistoryItemsDialog* dialog = waitForDialog<BillHistoryItemsDialog>();
    if (dialog) EXPECT_TRUE(waitUntil([dialog] { return dialog->loaded(); }));
    return dialog;
  }
  // Collects the text of all labels that share an object name, one for each line of a bill, so a
  // whole column can be compared at once.
  static QStringList texts(QWidget* root, const char* name) {
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name))) found << label->text();
    return found;
  }
  static QString text(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }
  // Presses "Void bill" and answers the reason dialog with the reason at that place, or cancels it.
  void voidWith(BillHistoryItemsDialog* dialog, std::optional<int> reason) {
    click(dialog->voidButton());
    VoidReasonDialog* asking = waitForDialog<VoidReasonDialog>();
    ASSERT_NE(asking, nullptr);
    if (!reason) {
      click(asking->findChild<QPushButton*>(QStringLiteral("cancel")));
      return;
    }
    // On the round mark itself: the row is wider than what it shows.
    auto* choice = asking->findChild<QAbstractButton*>(QStringLiteral("reason_%1").arg(*reason));
    ASSERT_NE(choice, nullptr);
    ASSERT_EVENTUALLY(choice->isVisible());
    QApplication::processEvents();
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
    // Checked before going on, since a click beside the mark would otherwise show up later as a
    // void that never happened.
    ASSERT_TRUE(choice->isChecked());
    click(asking->voidButton());
  }
  // The column and table names are put into the SQL as text, so an expression such as COALESCE
  // works too; the id is bound. A missing row and a null value both come back as nullopt.
  std::optional<QString> billColumn(std::int64_t id, const char* column, const char* table = "bills") const {
    const std::vector<QueryRow> rows =
        await(db->customSelect(QStringLiteral("SELECT %1 AS v FROM %2 WHERE id = ?")
                                   .arg(QString::fromLatin1(column), QString::fromLatin1(table)),
                               {toSqlValue(id)})
                  .get());
    return rows.empty() ? std::nullopt : rows.front().read<std::optional<QString>>(QStringLiteral("v"));
  }
};

TEST_F(BillHistoryTest, AnEmptyRegisterSaysItHasNoBills) {
  // With nothing to page through, the page label and the Next button are not created at all, so
  // the search for them must give null.
  openHistory();
  EXPECT_EQ(shown("historySummary"), QStringLiteral("No bills recorded yet"));
  EXPECT_EQ(shown("historyNoBills"), QStringLiteral("No bills found"));
  EXPECT_EQ(screen->historyView()->findChild<QLabel*>(QStringLiteral("historyPageLabel")), nullptr);
  EXPECT_EQ(screen->historyView()->findChild<QPushButton*>(QStringLiteral("historyNext")), nullptr);
}

// A page holds 100 bills, so 101 of them fill one page and leave one bill for the second. Totals
// are 9.05 plus the bill's number, which makes 110.05 for bill 101.
TEST_F(BillHistoryTest, PagesAHundredBillsNewestFirstWithArchivedAndVoidedOnes) {
  // Bill i a minute after bill i - 1: the first archived, the second voided after it was edited, the third edited.
  exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101) "
                      "INSERT INTO bills (id, bill_date_time, total_amount, payment_mode, is_modified, status, "
                      "customer_name) SELECT i, %1 + (i - 1) * 60, 9.05 + i, 'Cash', i IN (2, 3), "
                      "CASE i WHEN 2 THEN 'voided' END, CASE i WHEN 4 THEN 'Asha' END FROM n")
           .arg(local(1, 8).toSecsSinceEpoch()));
  // Archived after the insert, and still counted in the 101 bills of the summary.
  archive(1);
  openHistory();
  EXPECT_EQ(shown("historySummary"), QStringLiteral("All bills · 101 total · showing 1–100"));
  EXPECT_EQ(shown("historyPageLabel"), QStringLiteral("Page 1 of 2"));
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()->rowCount(), 100);
  EXPECT_EQ(cell(0, 1), QStringLiteral("#101"));
  EXPECT_EQ(cell(0, 0), local(1, 8).addSecs(100 * 60).toString(QStringLiteral("MMM d, yyyy · h:mm AP")));
  EXPECT_EQ(cell(0, 4), money("110.05"));
  // On the first page, row r shows bill 101 - r: row 99 is the voided bill 2, row 98 the edited
  // bill 3, row 97 Asha's bill 4, and row 96 is bill 5, which has no customer name.
  EXPECT_EQ(cell(99, 1), QStringLiteral("#2"));
  // A voided bill is shown as voided, whatever else was edited on it.
  EXPECT_EQ(cell(99, 5), QStringLiteral("Voided"));
  EXPECT_EQ(cell(98, 5), QStringLiteral("Modified"));
  EXPECT_EQ(cell(0, 5), QStringLiteral("Completed"));
  EXPECT_EQ(cell(97, 2), QStringLiteral("Asha"));
  EXPECT_EQ(cell(96, 2), QStringLiteral("Walk-in"));
  EXPECT_FALSE(button("historyFirst")->isEnabled());
  EXPECT_FALSE(button("historyPrevious")->isEnabled());
  EXPECT_TRUE(button("historyLast")->isEnabled());

  click(button("historyNext"));
  waitForHistory();
  EXPECT_EQ(shown("historySummary"), QStringLiteral("All bills · 101 total · showing 101–101"));
  EXPECT_EQ(shown("historyPagination"), QStringLiteral("Page 2 of 2"));
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(cell(0, 1), QStringLiteral("#1"));  // the archived bill, read from the archive
  // On the last page the buttons that lead forward are off and those that lead back are on, the
  // reverse of the first page.
  EXPECT_FALSE(button("historyNext")->isEnabled());
  EXPECT_TRUE(button("historyFirst")->isEnabled());

  // Another range reads again and keeps the page; Refresh goes back to the first.
  click(button<QToolButton>("reportsRefresh"));
  waitForHistory();
  EXPECT_EQ(screen->historyView()->page(), 0);
  // Goes to the second page so that the next change of range has a page to keep.
  click(button("historyLast"));
  waitForHistory();
  EXPECT_EQ(screen->historyView()->page(), 1);
  screen->choosePreset(ReportsScreen::Preset::sevenDays);
  waitForHistory();
  EXPECT_EQ(screen->historyView()->page(), 1);

  // Bills went since the page was chosen: the last page there is shows, and becomes the page.
  exec(QStringLiteral("DELETE FROM bills WHERE id > 50"));
  screen->choosePreset(ReportsScreen::Preset::today);
  waitForHistory();
  EXPECT_EQ(screen->historyView()->page(), 0);
  // Bills 2 to 50 are left in the bills table, and the archived bill 1, which the deletion did not
  // touch, makes 50. They fit on one page, so the paging buttons go as well.
  EXPECT_EQ(shown("historySummary"), QStringLiteral("All bills · 50 total · showing 1–50"));
  EXPECT_EQ(screen->historyView()->findChild<QPushButton*>(QStringLiteral("historyNext")), nullptr);
}

// The bill's lines come to 225.10, less a discount of 5.00 makes 220.10. Voiding must take that
// from the customer's 500.00, leaving 279.90, and one from the two visits.
TEST_F(BillHistoryTest, VoidingABillPutsItsStockBackTakesItOffTheCustomerAndReloadsTheScreen) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 10});
  const std::int64_t asha = await(db->insert(
      db->customers(), CustomersCompanion::insert(QStringLiteral("Asha"), QStringLiteral("98400 12345"),
                                                  {.totalSpend = 500.0, .visitCount = std::int64_t{2}})));
  // The rice line names its item and the sugar line does not, so just the rice has stock to go
  // back to. Recording the sale this way leaves the stock at 10.
  const std::int64_t sold = addSale({.at = local(0, 9),
                                     .lines = {{.name = "Rice", .quantity = 2, .total = 200.10, .itemId = rice},
                                               {.name = "Loose sugar", .quantity = 0.5, .total = 25.00}},
                                     .total = 220.10,
                                     .tax = 9.53,
                                     .customerName = QStringLiteral("Asha")});
  // Links the bill to the customer's row; the name alone would not say whose spending to reduce.
  exec(QStringLiteral("UPDATE bills SET customer_id = %1, discount_amount = 5 WHERE id = %2").arg(asha).arg(sold));
  openHistory();
  BillHistoryItemsDialog* dialog = openRow(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bill #%1").arg(sold));
  EXPECT_THAT(texts(dialog, "historyItemName"), ::testing::ElementsAre(QStringLiteral("Rice"), QStringLiteral("Loose sugar")));
  // A whole quantity is shown without decimals, any other with two.
  EXPECT_THAT(texts(dialog, "historyItemQty"), ::testing::ElementsAre(QStringLiteral("2"), QStringLiteral("0.50")));
  EXPECT_THAT(texts(dialog, "historyItemTotal"), ::testing::ElementsAre(money("200.10"), money("25.00")));
  EXPECT_EQ(text(dialog, "historyDiscount"), QStringLiteral("-") + money("5.00"));
  EXPECT_EQ(text(dialog, "historyTax"), money("9.53"));
  EXPECT_EQ(text(dialog, "historyTotal"), money("220.10"));
  // Noted before the void, so that the check further down sees exactly one reload from it.
  const int reloadsBefore = screen->reloadCount();

  voidWith(dialog, 2);
  ASSERT_EVENTUALLY(snackBarText() == QStringLiteral("Bill #%1 voided — stock restored").arg(sold));
  ASSERT_EVENTUALLY(shownDialog<BillHistoryItemsDialog>() == nullptr);
  EXPECT_EQ(billColumn(sold, "status"), QStringLiteral("voided"));
  EXPECT_EQ(billColumn(sold, "void_reason"), QStringLiteral("Wrong payment mode"));
  EXPECT_EQ(billColumn(sold, "voided_by"), std::nullopt);  // PIN login off: nobody to name
  // The stock of 10 plus the 2 sold on the voided bill.
  EXPECT_EQ(item(rice).stockQty, 12.0);
  const Customer customer = await(db->select(db->customers()).where(db->customers().id.equals(asha)).getSingle());
  // Compared as money, because the column is a floating-point number and 500 - 220.10 need not be
  // exactly 279.90 in binary.
  EXPECT_EQ(Money::fromRupees(customer.totalSpend), rupees("279.90"));
  EXPECT_EQ(customer.visitCount, 1);
  EXPECT_EQ(screen->reloadCount(), reloadsBefore + 1);

  waitForHistory();
  EXPECT_EQ(cell(0, 5), QStringLiteral("Voided"));
  EXPECT_EQ(cell(0, 6), QStringLiteral("View"));
  // Opened from the View cell this time; it leads to the same dialog as the date.
  BillHistoryItemsDialog* again = openRow(0, 6);
  ASSERT_NE(again, nullptr);
  // A voided bill offers no second void: the button is not there, and the mark with the reason is
  // shown.
  EXPECT_EQ(again->voidButton(), nullptr);
  EXPECT_EQ(text(again, "historyVoidMark"), QStringLiteral("VOID — Wrong payment mode"));
}

// The three bills lie on different days, and the newest comes first: row 0 is the plain bill, row
// 1 the one with a return, row 2 the archived one. The plain bill is used for backing out, for the
// cashier's attempt and finally for the admin's void, so it has to be still unvoided until the
// end.
TEST_F(BillHistoryTest, AVoidThatMayNotHappenChangesNothingAndSaysWhy) {
  const std::int64_t archived = addSale({.at = local(3, 9), .lines = {{.name = "Tea", .total = 40}}, .archived = true});
  const std::int64_t returned = addSale({.at = local(2, 9), .lines = {{.name = "Tea", .total = 40}}});
  addReturn({.at = local(2, 10), .billId = returned, .lines = {{.name = "Tea", .total = 40}}});
  const std::int64_t plain = addSale({.at = local(1, 9), .lines = {{.name = "Tea", .total = 40}}});
  openHistory();

  // Backing out of the reason changes nothing and says nothing.
  BillHistoryItemsDialog* dialog = openRow(0);
  ASSERT_NE(dialog, nullptr);
  voidWith(dialog, std::nullopt);
  ASSERT_EVENTUALLY(shownDialog<VoidReasonDialog>() == nullptr);
  EXPECT_EQ(billColumn(plain, "status"), std::nullopt);
  EXPECT_EQ(snackBarText(), QString());
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();

  const struct {
    int row;
    const char* message;
  } refused[] = {{1, "This bill has a sales return and cannot be voided"},
                 {2, "Could not void this bill (it may be archived or already void)"}};
  // The refusal comes after a reason has been given, and the bill's dialog stays open behind it.
  // It is closed here so that the next search finds the next bill's dialog.
  for (const auto& refusal : refused) {
    BillHistoryItemsDialog* shownBill = openRow(refusal.row);
    ASSERT_NE(shownBill, nullptr);
    voidWith(shownBill, 0);
    ASSERT_EVENTUALLY_EQ(snackBarText(), QString::fromUtf8(refusal.message));
    EXPECT_TRUE(shownBill->isVisible());
    shownBill->close();
  }
  EXPECT_EQ(billColumn(returned, "status"), std::nullopt);
  // The COALESCE tells a row whose status is null from a missing row, which would both read as
  // nullopt. Getting 'kept' proves that the bill is still in the archive and is not voided.
  EXPECT_EQ(billColumn(archived, "COALESCE(status, 'kept')", "archived_bills"), QStringLiteral("kept"));

  // A cashier may not void; an admin may, and the bill names them.
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  signInStaff(*container, StaffUser{.id = 2, .name = QStringLiteral("Ravi"), .role = QStringLiteral("cashier")});
  BillHistoryItemsDialog* cashiers = openRow(0);
  ASSERT_NE(cashiers, nullptr);
  // Clicked directly and not through voidWith, which would fail for want of a reason dialog: the
  // role is checked before the question is asked.
  click(cashiers->voidButton());
  ASSERT_EVENTUALLY_EQ(snackBarText(), QStringLiteral("Only an Owner or Admin can void bills"));
  EXPECT_EQ(shownDialog<VoidReasonDialog>(), nullptr);
  cashiers->close();
  signInStaff(*container, StaffUser{.id = 3, .name = QStringLiteral("Meera"), .role = QStringLiteral("admin")});
  BillHistoryItemsDialog* admins = openRow(0);
  ASSERT_NE(admins, nullptr);
  voidWith(admins, 0);
  ASSERT_EVENTUALLY(billColumn(plain, "status") == QStringLiteral("voided"));
  EXPECT_EQ(billColumn(plain, "voided_by"), QStringLiteral("Meera"));
}

// Goes from the analytics to the retail view, then to the history and back, and checks that the
// analytics return on the same tab.
TEST_F(BillHistoryTest, TheViewButtonsSwitchViewsAndRetailLinksFollowTheGstSwitch) {
  open();
  // A tab other than the first, so that coming back to it at the end cannot be mistaken for a
  // fresh start.
  screen->tabBar()->setCurrentIndex(2);
  click(button("reportsRetail"));
  RetailView* retail = screen->retailView();
  ASSERT_NE(retail, nullptr);
  EXPECT_TRUE(retail->isVisible());
  EXPECT_FALSE(screen->tabBar()->isVisible());
  EXPECT_THAT(retail->linkTitles(),
              ::testing::ElementsAre(QStringLiteral("Returns & refunds"), QStringLiteral("Suppliers & purchase orders"),
                                     QStringLiteral("Expenses"), QStringLiteral("Shifts & cash drawer")));
  await(container->notifier(gstInvoicingEnabledProvider)->set(true));
  // The open view follows the setting without being reopened. The new link takes the third place,
  // and those after it move down by one.
  ASSERT_EVENTUALLY(retail->linkTitles().size() == 5);
  EXPECT_EQ(retail->linkTitles()[2], QStringLiteral("GST returns"));

  const struct {
    const char* title;
    const char* route;
  } links[] = {{"Returns & refunds", "/returns"},
               {"Suppliers & purchase orders", "/suppliers"},
               {"GST returns", "/gst-filing"},
               {"Expenses", "/expenses"},
               {"Shifts & cash drawer", "/shifts"}};
  for (const auto& link : links) {
    for (QWidget* tile : retail->findChildren<QWidget*>(QStringLiteral("retailLink"))) {
      auto* title = tile->findChild<QLabel*>(QStringLiteral("title"));
      // Tiles that are not visible are passed over, so a leftover one with the same title cannot
      // be clicked as well.
      if (tile->isVisible() && title && title->text() == QString::fromUtf8(link.title)) click(tile);
    }
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.back(), QString::fromLatin1(link.route));
  }
  // Five links and five routes, so no click opened more than one page.
  EXPECT_EQ(pushed.size(), 5);

  // History, then History again: the analytics as they were left, read again only once they show.
  click(button("reportsHistory"));
  EXPECT_FALSE(retail->isVisible());
  EXPECT_TRUE(screen->historyView()->isVisible());
  // A QPointer turns null when its widget is deleted, which is how the test sees that the
  // analytics page has been replaced.
  const QPointer<QWidget> analyticsPage = screen->findChild<QWidget*>(QStringLiteral("reportsTab"));
  ASSERT_FALSE(analyticsPage.isNull());
  click(button<QToolButton>("reportsRefresh"));
  waitForHistory();
  // Gives a rebuild of the hidden analytics page the chance to happen, so that the check after it
  // means something: a refresh in the history must leave that page alone.
  QApplication::processEvents();
  EXPECT_FALSE(analyticsPage.isNull());
  click(button("reportsHistory"));
  EXPECT_EQ(screen->view(), ReportsScreen::View::analytics);
  EXPECT_TRUE(screen->tabBar()->isVisible());
  EXPECT_EQ(screen->tabBar()->currentIndex(), 2);
  // Once the analytics show again, the refresh they missed is made up for and the old page is
  // deleted.
  ASSERT_EVENTUALLY(analyticsPage.isNull());
}

}  // namespace
}  // namespace morvado::testing
