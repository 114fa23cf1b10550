/*
 * Clicks through the dining-table screens and dialogs as a user would: the floor, a table's sheet,
 * the pickers, the cancel and settle dialogs, the table management screen and the register's table
 * menu. Tests store orders through the repository and merge through the table service, then wait
 * until the widgets have caught up, since the screens follow the providers with a delay. Actions
 * that ask the user something are spawned, so the test can find the open dialog and answer it.
 * What came of it is read from the snack bar's message, the stored sessions and tickets, or the
 * recorded navigation.
 */
#include "kitchen/table_register_fixture.h"
#include "core/l10n/currency_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/presentation/billing_table_selector.h"
#include "features/kitchen/presentation/cancel_table_order_dialog.h"
#include "features/kitchen/presentation/filter_chip.h"
#include "features/kitchen/presentation/settle_table_dialog.h"
#include "features/kitchen/presentation/table_card.h"
#include "features/kitchen/presentation/table_dialog.h"
#include "features/kitchen/presentation/table_menu_row.h"
#include "features/kitchen/presentation/table_management_screen.h"
#include "features/kitchen/presentation/table_order_actions.h"
#include "features/kitchen/presentation/table_picker_dialog.h"
#include "features/kitchen/presentation/table_sheet.h"
#include "features/kitchen/presentation/tables_floor_screen.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/staff/data/staff_access.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Adds a way to store an order without the cart, a floor screen whose navigation is recorded, and
// a search for the widget now on show.
class TableScreensTest : public TableRegisterTest {
 protected:
  // Saving again replaces the table's lines, so a test can change an order while a screen shows
  // it. Empty lines leave the table vacant, and an empty `sent` means the kitchen has no record.
  void order(const QString& tableId, std::vector<CartItem> lines, std::vector<CartItem> sent = {}) {
    await(container->read(heldBillsRepositoryProvider)
              ->saveTableSession(tableId, tables()->table(tableId).name, lines, Money(), std::nullopt, std::nullopt,
                                 sent.empty() ? std::nullopt : std::optional(HeldCartCodec::encode(sent))));
  }
  // Both kinds of navigation end up in `visited`, so no other screen is opened. The host window
  // owns the floor and deletes it.
  TablesFloorScreen* showFloor() {
    auto* floor = new TablesFloorScreen(*container,
                                        {.go = [this](const QString& to) { visited << to; },
                                         .push = [this](const QString& to) { visited << to; }},
                                        host.get());
    floor->resize(1000, 700);
    floor->show();
    return floor;
  }
  // Finds the first visible widget of the type anywhere below the host. A closed dialog may still
  // be a child of the host for a while, so hidden ones are passed over; null means none is
  // showing, which the waits use for closed dialogs too.
  template <class W>
  W* shown() {
    for (W* widget : host->findChildren<W*>()) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // Routes the floor asked for, oldest first.
  QStringList visited;
};

// t1 runs with t3 as its guest, t2 has its bill printed, and the other three tables are free.
TEST_F(TableScreensTest, TheFloorShowsEachTablesStageOrderAndWhatTheKitchenStillNeeds) {
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 2}, {.item = dosa, .quantity = 1.5}},
        {{.item = tea, .quantity = 2}});
  await(tables()->merge(QStringLiteral("t3"), QStringLiteral("t1")));
  order(QStringLiteral("t2"), {{.item = coffee, .quantity = 1}});
  await(container->read(heldBillsRepositoryProvider)->markBillPrinted(QStringLiteral("t2"), clock->now()));
  // With a floor of 11 and no other bill numbered, the number reserved is 12, which the card must
  // show.
  await(container->read(heldBillsRepositoryProvider)->reserveBillNumber(QStringLiteral("t2"), BillNumberPlan{.today = clock->now().date(), .counterFloor = 11},
                                   clock->now()));
  // 3900 seconds are 65 minutes, so the card starts at "1 h 5 min". The call comes after the order
  // is saved, as the save is given no start time.
  await(container->read(heldBillsRepositoryProvider)
            ->restartTableSession(QStringLiteral("t1"), clock->now().addSecs(-3900), std::nullopt));
  TablesFloorScreen* floor = showFloor();

  // Cards appear before the orders are read, so the wait asks for the order as well as the card.
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t1")) &&
                    floor->cardOf(QStringLiteral("t1"))->overview().hasOrder());
  const QStringList host = floor->cardOf(QStringLiteral("t1"))->shownTexts();
  EXPECT_TRUE(host.contains(QStringLiteral("Running")));
  EXPECT_TRUE(host.contains(QStringLiteral("+ Table 3")));
  EXPECT_TRUE(host.contains(QStringLiteral("₹130.00")));  // 2 teas and a dosa and a half
  // Counts lines, not quantities: the teas were sent, and one and a half dosas are one unsent
  // item.
  EXPECT_TRUE(host.contains(QStringLiteral("1 item(s) not sent to kitchen")));
  const QStringList guest = floor->cardOf(QStringLiteral("t3"))->shownTexts();
  EXPECT_TRUE(guest.contains(QStringLiteral("Merged with Table 1")));
  EXPECT_TRUE(guest.contains(QStringLiteral("₹130.00"))) << "a guest shows its host's order";
  EXPECT_TRUE(floor->cardOf(QStringLiteral("t2"))->shownTexts().contains(QStringLiteral("Bill printed")));
  EXPECT_TRUE(floor->cardOf(QStringLiteral("t4"))->shownTexts().contains(QStringLiteral("Tap to take an order")));
  // Matched as part of a text, since the card may show the number together with other words.
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t2"))->shownTexts().filter(QStringLiteral("Bill #12")).size() == 1);

  EXPECT_EQ(floor->filterChip(std::nullopt)->text(), QStringLiteral("All (6)"));
  // The guest t3 counts as running along with its host t1, while t2 has moved on to the billed
  // stage.
  EXPECT_EQ(floor->filterChip(TableStage::occupied)->text(), QStringLiteral("Running (2)"));
  // Choosing a stage leaves only its tables, here t2 alone. A second click on the same chip lifts
  // the filter and all six return.
  QTest::mouseClick(floor->filterChip(TableStage::billed), Qt::LeftButton);
  EXPECT_EQ(floor->cards().size(), 1u);
  QTest::mouseClick(floor->filterChip(TableStage::billed), Qt::LeftButton);
  EXPECT_EQ(floor->cards().size(), 6u);

  // The running time moves on with the clock alone.
  EXPECT_TRUE(floor->cardOf(QStringLiteral("t1"))->shownTexts().filter(QStringLiteral("1 h 5 min")).size() == 1);
  // Nothing in the database changes here, so the new minute can only come from the clock.
  clock->advance(60s);
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t1"))->shownTexts().filter(QStringLiteral("1 h 6 min")).size() == 1);

  // Without KOTs and for a cashier, their controls are gone.
  await(container->notifier(kotEnabledProvider)->setEnabled(false));
  container->notifier(canManageProvider)->set(false);
  ASSERT_EVENTUALLY(!floor->kitchenButton()->isVisible());
  EXPECT_FALSE(floor->manageButton()->isVisible());
  EXPECT_FALSE(floor->cardOf(QStringLiteral("t1"))->shownTexts().contains(QStringLiteral("1 item(s) not sent to kitchen")));
}

TEST_F(TableScreensTest, TheTableSheetOffersWhatTheTablesOrderAllowsAndFollowsIt) {
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 2}});
  await(tables()->merge(QStringLiteral("t3"), QStringLiteral("t1")));
  TablesFloorScreen* floor = showFloor();
  // The orders are read: until then every card stands, free.
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t3")) && floor->cardOf(QStringLiteral("t3"))->overview().hasOrder());

  // A free table that is merged opens its sheet, not the register.
  order(QStringLiteral("t1"), {});
  // Waits for the card to show the emptied order; a click before that would still meet a running
  // table.
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t3")) &&
                    floor->cardOf(QStringLiteral("t3"))->overview().stage() == TableStage::vacant);
  QTest::mouseClick(floor->cardOf(QStringLiteral("t3")), Qt::LeftButton);
  ASSERT_EVENTUALLY(floor->openSheet() != nullptr);
  // With no order there is nothing to print, pay, shift or cancel, so only taking an order and
  // leaving the merge are offered.
  EXPECT_EQ(floor->openSheet()->actionLabels(), (QStringList{"Take order", "Separate table"}));
  EXPECT_TRUE(visited.isEmpty());

  // The sheet stays open and has to follow the change by itself. Two teas are marked as sent, so
  // only the dosa is waiting and the KOT action counts 1.
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 2}, {.item = dosa, .quantity = 1}},
        {{.item = tea, .quantity = 2}});
  ASSERT_EVENTUALLY(floor->openSheet()->action(QStringLiteral("Print KOT (1)")) != nullptr);
  EXPECT_EQ(floor->openSheet()->actionLabels(),
            (QStringList{"Open / add order", "Print KOT (1)", "Print bill", "Bill & pay", "Shift table", "Separate table",
                         "Cancel order"}));
  EXPECT_TRUE(floor->openSheet()->shownTexts().contains(QStringLiteral("Not sent yet: 1× Dosa")));
  QTest::mouseClick(floor->openSheet()->action(QStringLiteral("Print KOT (1)")), Qt::LeftButton);
  // Once the dosa is sent nothing is left to print, so the reprint action is offered in place of
  // the counted one.
  ASSERT_EVENTUALLY(floor->openSheet()->action(QStringLiteral("Reprint last KOT")) != nullptr);
  EXPECT_TRUE(floor->openSheet()->shownTexts().contains(QStringLiteral("Kitchen tickets (1)")));
  EXPECT_TRUE(floor->openSheet()->shownTexts().contains(QStringLiteral("1× Dosa")));
  QTest::mouseClick(floor->openSheet()->action(QStringLiteral("Reprint last KOT")), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 reprinted"));
  // A reprint sends another slip with its own heading but adds no ticket, so the count stays at
  // one.
  EXPECT_TRUE(queues->sent.back().second.contains("KOT - REPRINT"));
  EXPECT_EQ(tickets().size(), 1u);

  // "Take order" closes the sheet and puts the host's order on the register.
  QTest::mouseClick(floor->openSheet()->action(QStringLiteral("Open / add order")), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(visited, QStringList{"/billing"});
  // The sheet was opened from the guest t3, yet the register takes up the host t1, where the order
  // is stored.
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t1"));
  EXPECT_EQ(linesOf(cartState().items), (QStringList{"Tea 2", "Dosa 1"}));
}

TEST_F(TableScreensTest, MergeAndShiftOfferOnlyTheTablesTheyMayGoTo) {
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 1}});
  // None of these tables has an order, so the merges only link t3 to t6 to t2, which stays free
  // itself.
  for (const char* table : {"t3", "t4", "t5", "t6"}) await(tables()->merge(QString::fromLatin1(table), "t2"));
  // The dialogs work from the list they are handed, so it is loaded again after each change below.
  const std::vector<TableOverview> overviews = await(loadTableOverviews(*container));
  const TableOverview one = *overviewOf(overviews, QStringLiteral("t1"));

  // Spawned and not awaited: the task finishes only after a table is picked, and that click comes
  // from this test.
  spawn(shiftTable(host.get(), *container, one, overviews));
  TablePickerDialog* picker = nullptr;
  ASSERT_EVENTUALLY((picker = shown<TablePickerDialog>()) != nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Shift Table 1 to…"));
  // t2 is free and a host, so it can take the order. The guests are free as well but must not be
  // offered.
  ASSERT_TRUE(picker->rowOf(QStringLiteral("t2")));
  EXPECT_FALSE(picker->rowOf(QStringLiteral("t3"))) << "a merged table takes no order of its own";
  QTest::mouseClick(picker->rowOf(QStringLiteral("t2")), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Table 1 moved to Table 2"));
  EXPECT_TRUE(session(QStringLiteral("t2")));

  // Table 1, free now, joins Table 2 and its guests.
  const std::vector<TableOverview> after = await(loadTableOverviews(*container));
  spawn(mergeTable(host.get(), *container, *overviewOf(after, QStringLiteral("t1")), after));
  ASSERT_EVENTUALLY((picker = shown<TablePickerDialog>()) != nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Merge Table 1 with…"));
  ASSERT_TRUE(picker->rowOf(QStringLiteral("t2")));
  QTest::mouseClick(picker->rowOf(QStringLiteral("t2")), Qt::LeftButton);
  // The host comes first and the guests follow in table order, not in the order they joined: Table
  // 1 came last but is named before Table 3.
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Merged: Table 2 + Table 1 + Table 3 + Table 4 + Table 5 + Table 6"));

  const std::vector<TableOverview> merged = await(loadTableOverviews(*container));
  // Every other table is now a guest of t2, so the picker opens with no rows and only its notice.
  spawn(shiftTable(host.get(), *container, *overviewOf(merged, QStringLiteral("t2")), merged));
  ASSERT_EVENTUALLY((picker = shown<TablePickerDialog>()) != nullptr);
  EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("pickTableEmpty"))->text(), QStringLiteral("No available tables."));
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("pickTableCancel")), Qt::LeftButton);
  ASSERT_EVENTUALLY(shown<TablePickerDialog>() == nullptr);

  // A table that is already a guest cannot be merged again, and the message names its present
  // host.
  spawn(mergeTable(host.get(), *container, *overviewOf(merged, QStringLiteral("t3")), merged));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Table 3 is already merged with Table 2."));
}

TEST_F(TableScreensTest, CancellingAsksAManagerAndSettlingOffersTheShopsMethods) {
  order(QStringLiteral("t1"), {{.item = dosa, .quantity = 2}});
  // Loaded once and used for each dialog below, which works because the order is still there after
  // each of them.
  TableOverview overview = *overviewOf(await(loadTableOverviews(*container)), QStringLiteral("t1"));

  container->notifier(canManageProvider)->set(false);
  // Awaited directly, since without manager rights the task ends with a message and asks nothing.
  // The later calls open a dialog and have to be spawned.
  await(cancelTableOrder(host.get(), *container, overview));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Only an owner or admin can cancel a table order."));
  EXPECT_FALSE(shown<CancelTableOrderDialog>());

  container->notifier(canManageProvider)->set(true);
  spawn(cancelTableOrder(host.get(), *container, overview));
  CancelTableOrderDialog* confirm = nullptr;
  ASSERT_EVENTUALLY((confirm = shown<CancelTableOrderDialog>()) != nullptr);
  EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Cancel order on Table 1?"));
  EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("cancelOrderText"))->text(),
            QStringLiteral("The running order is removed and the table becomes vacant. No bill is saved."));
  // Keeping the order closes the dialog and leaves the session stored.
  QTest::mouseClick(confirm->keepButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!shown<CancelTableOrderDialog>());
  EXPECT_TRUE(session(QStringLiteral("t1")));

  // A shop in India can always take UPI; a pay-row method in other letter case picks its entry.
  await(container->read(preferencesProvider)->setStringList(QStringLiteral("payment_methods"), {"Cash", "Card"}));
  // Makes the provider read the list just saved. It loads asynchronously, so the test waits for a
  // value before opening the dialog.
  container->invalidate(paymentMethodsProvider);
  ASSERT_EVENTUALLY(container->read(paymentMethodsProvider).hasValue());
  // Written with spaces and in lower case, yet it must select the entry "Card".
  container->notifier(billingQuickPayMethodProvider)->set(QStringLiteral(" card "));
  spawn(settleTable(host.get(), *container, overview));
  SettleTableDialog* settle = nullptr;
  ASSERT_EVENTUALLY((settle = shown<SettleTableDialog>()) != nullptr);
  EXPECT_TRUE(settle->methodChip(QStringLiteral("UPI")));
  EXPECT_EQ(settle->chosenMethod(), QStringLiteral("Card"));
  EXPECT_TRUE(settle->printBox()->isChecked());
  EXPECT_EQ(settle->printBox()->text(), QStringLiteral("Print receipt"));
  // Closed without settling, so nothing is paid.
  settle->reject();
  ASSERT_EVENTUALLY(!shown<SettleTableDialog>());
  // UPI was added for the dialog alone; the shop's saved list still holds its two methods.
  EXPECT_EQ(container->read(preferencesProvider)->getStringList(QStringLiteral("payment_methods")),
            (QStringList{"Cash", "Card"}));
}

TEST_F(TableScreensTest, TablesAreAddedRenamedAndDeletedOnlyWhileFree) {
  QStringList left;
  // Leaving the screen is recorded in `left`, so the test can tell that the back button was used.
  auto* screen = new TableManagementScreen(*container, [&] { left << "back"; }, host.get());
  screen->resize(700, 700);
  screen->show();
  ASSERT_EVENTUALLY(screen->cardOf(QStringLiteral("t6")) != nullptr);

  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  TableDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shown<TableDialog>()) != nullptr);
  // The spaces are dropped, and a name made of digits alone gets the word "Table" in front, giving
  // "Table 7".
  QTest::keyClicks(dialog->nameField(), QStringLiteral(" 7 "));
  // The field refuses anything but digits as it is typed, so "4x" leaves 4.
  QTest::keyClicks(dialog->seatsField(), QStringLiteral("4x"));
  EXPECT_EQ(dialog->seatsField()->text(), QStringLiteral("4"));
  // Return in the seats field confirms the dialog, just as its button does.
  QTest::keyClick(dialog->seatsField(), Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 7u);
  // A new table is added at the end of the list, after the six default ones.
  const DiningTable added = container->read(diningTablesProvider).back();
  EXPECT_EQ(added.name, QStringLiteral("Table 7"));
  EXPECT_EQ(added.seats, 4);
  ASSERT_EVENTUALLY(screen->cardOf(added.id) != nullptr);
  EXPECT_TRUE(screen->cardTexts(added.id).contains(QStringLiteral("Available · 4 seats")));

  screen->editTable(added.id);
  ASSERT_EVENTUALLY((dialog = shown<TableDialog>()) != nullptr);
  EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Save"));
  // An emptied seats field stores no seat count at all, not zero.
  dialog->seatsField()->clear();
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!container->read(diningTablesProvider).back().seats.has_value());
  // The leading zero survives, so "07" does not turn into "Table 7". A name with a letter in it,
  // like "A1", is only trimmed.
  EXPECT_EQ(readTableDialog(QStringLiteral("07"), QString()).name, QStringLiteral("Table 07"));
  EXPECT_EQ(readTableDialog(QStringLiteral(" A1 "), QString()).name, QStringLiteral("A1"));

  // A running table stays; a free one goes at once.
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 1}});
  ASSERT_EVENTUALLY(screen->cardTexts(QStringLiteral("t1")).contains(QStringLiteral("Running")));
  // Delete is the last entry of a card's menu, and the test relies on that position.
  screen->menuOf(QStringLiteral("t1"))->actions().back()->trigger();
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill or cancel the running order before deleting this table."));
  EXPECT_EQ(container->read(diningTablesProvider).size(), 7u);
  screen->menuOf(QStringLiteral("t6"))->actions().back()->trigger();
  // The seven tables drop to six, the added one still among them.
  ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 6u);

  // With table management off, the screen hides its add button and offers the way back to the
  // settings.
  await(container->notifier(tableManagementEnabledProvider)->setEnabled(false));
  ASSERT_EVENTUALLY(screen->backToSettingsButton()->isVisible());
  EXPECT_FALSE(screen->addButton()->isVisible());
  QTest::mouseClick(screen->backToSettingsButton(), Qt::LeftButton);
  EXPECT_EQ(left, QStringList{"back"});
}

TEST_F(TableScreensTest, TheRegistersTableMenuRunsTheSelectedTablesActions) {
  order(QStringLiteral("t2"), {{.item = coffee, .quantity = 1}});
  await(tables()->merge(QStringLiteral("t4"), QStringLiteral("t2")));
  BillingTableSelector selector(*container, {.compact = true, .fill = true}, host.get());
  selector.show();
  // Billing the guest t4 selects its host, so the selector names the whole group with Table 2
  // first.
  bill(QStringLiteral("t4"));  // a guest bills its host
  ASSERT_EVENTUALLY_EQ(selector.shownText(), QStringLiteral("Table 2 + Table 4 · Running"));

  QMenu* menu = selector.openMenu();
  QStringList entries;
  QString guestStage;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    entries << action->text();
    // The casts are unchecked: every entry that is not a separator must be a widget action holding
    // a table menu row, or this reads the wrong type.
    const auto* row = static_cast<TableMenuRow*>(static_cast<QWidgetAction*>(action)->defaultWidget());
    // Entries without a stage have no stage label, hence the check before its text is read.
    if (action->text() == QStringLiteral("Table 4 (merged)") && row->stageLabel()) guestStage = row->stageLabel()->text();
  }
  menu->close();
  EXPECT_EQ(guestStage, QStringLiteral("Running")) << "a guest shows its host's stage";
  for (const char* action : {"Print bill", "Shift to another table", "Merge into another table", "Cancel order"}) {
    EXPECT_TRUE(entries.contains(QString::fromUtf8(action))) << action;
  }

  // The register's newest lines count: the cart is written to the table before the action.
  fill({{.item = coffee, .quantity = 1}, {.item = tea, .quantity = 4}});
  // With the cancel refused, the order survives and its stored lines can be read afterwards.
  container->notifier(canManageProvider)->set(false);
  menu = selector.openMenu();
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Cancel order")) action->trigger();
  }
  menu->close();
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Only an owner or admin can cancel a table order."));
  // The refused cancel still wrote the cart first, so the tea added on the register is now in the
  // session.
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t2"))), (QStringList{"Coffee 1", "Tea 4"}));
}

}  // namespace
}  // namespace morvado::testing
