/*
 * Runs kitchen tickets and table bills through the real send and print code, with the shared table
 * fixture giving the container, cart, printer queues and clock. Most tests bill a table, fill its
 * cart, start an action by function, button or shortcut, then compare the message shown with the
 * jobs printed and the tickets and session stored. That comparison is the point: a ticket or bill
 * number may be recorded only in step with what was printed. Order matters, because each send is
 * worked out against what the kitchen had before, and ticket and bill numbers run on within a
 * test.
 */
#include "kitchen/table_register_fixture.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/billing/data/cart_lines.h"
#include "features/hardware/data/esc_pos_status.h"
#include "features/hardware/data/network_printer.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/presentation/bill_pdf_options_sheet.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/presentation/billing_table_selector.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/kitchen/presentation/send_kot_button.h"
#include "features/kitchen/presentation/send_table_kot.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/kitchen/presentation/table_bill_button.h"

#include "support/raw_printer_listener.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// The inherited constructors let the printer classes below hand their own provider overrides to
// the fixture.
class TableActionsTest : public TableRegisterTest {
 protected:
  using TableRegisterTest::TableRegisterTest;

  // Starts the bill and waits for its answer. False stands both for a refused bill and for no
  // answer in time. It suits only bills that open no sheet: a sheet holds the answer back until
  // someone closes it, and nobody would.
  bool printBill(const QString& tableId) {
    const auto answer = startTableBill(tableId);
    waitUntil([&] { return answer->has_value(); });
    return answer->value_or(false);
  }
  // Searches below host only, so a widget shown as a window without that parent is not found.
  template <class W>
  W* shown() {
    for (W* widget : host->findChildren<W*>()) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
};

TEST_F(TableActionsTest, OnlyWhatTheKitchenHasNotHadIsSentAndAFailedPrintRecordsNothing) {
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 3}, {.item = coffee, .quantity = 1}});

  // Both lines go out on one ticket: the kitchen had nothing before, so the difference is the
  // whole order, and it is no add-on.
  await(sendTableKot(*container, QStringLiteral("t1")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 sent"));
  EXPECT_EQ(kitchenJobs(), 1u);
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_FALSE(tickets()[0].isAddOn);
  EXPECT_EQ(tickets()[0].tableLabel, QStringLiteral("Table 1"));
  EXPECT_EQ(tickets()[0].tableId, QStringLiteral("t1"));

  // The same cart against the same record leaves no difference, so neither a print job nor a
  // ticket may be added.
  await(sendTableKot(*container, QStringLiteral("t1")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Nothing new to send — the kitchen has every item"));
  EXPECT_EQ(kitchenJobs(), 1u);
  EXPECT_EQ(tickets().size(), 1u);

  // Pressed twice while the first send prints: the kitchen gets the new line once.
  cart()->updateQuantity(coffee, 2);
  // The first send is started and not waited for, the second is awaited. Coffee went from 1 to 2,
  // so one ticket is due; if the second send did not take account of the first, the counts below
  // would be 3.
  spawn(sendTableKot(*container, QStringLiteral("t1")));
  await(sendTableKot(*container, QStringLiteral("t1")));
  EXPECT_EQ(tickets().size(), 2u);
  EXPECT_EQ(kitchenJobs(), 2u);
  EXPECT_EQ(tickets()[1].kotNo, 2);

  // Two teas taken off and a dosa added: the cancellation first, then the add-on.
  cart()->updateQuantity(tea, 1);
  cart()->addItem(dosa);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 3u);
  await(sendTableKot(*container, QStringLiteral("t1")));
  // One send made two tickets, #3 for the cancellation and #4 for the add-on, and the message
  // names the last.
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #4 sent"));
  ASSERT_EQ(tickets().size(), 4u);
  // Tea went from 3 to 1, which is written as -2. Dosa went from none to 1 and stands alone on its
  // ticket, as unchanged lines are not repeated.
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[2].itemsJson)), QStringList{"Tea -2"});
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[3].itemsJson)), QStringList{"Dosa 1"});
  EXPECT_TRUE(tickets()[3].isAddOn);
  // The last job sent is the add-on, so this also holds the printing order.
  EXPECT_TRUE(queues->sent.back().second.contains("KOT - ADD-ON"));

  queues->sendFails = true;
  cart()->updateQuantity(coffee, 3);
  await(sendTableKot(*container, QStringLiteral("t1")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT failed: The printer did not take the data."));
  // The count stays at 4, so the coffee is still part of the next difference.
  EXPECT_EQ(tickets().size(), 4u);
  // The coffee was never sent: "Retry" sends it, under the number the failure did not use.
  queues->sendFails = false;
  ASSERT_EQ(scaffoldMessengerKey()->current()->actionLabel(), QStringLiteral("Retry"));
  scaffoldMessengerKey()->current()->triggerAction();
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #5 sent"));
  // Coffee went from 2 to 3 since the last ticket that printed, so the retry carries 1 and not 3.
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets().back().itemsJson)), QStringList{"Coffee 1"});
}

TEST_F(TableActionsTest, ATableBillKeepsOneNumberThroughReprintsAndItsCheckout) {
  connectBillPrinter();
  bill(QStringLiteral("t2"));
  fill({{.item = dosa, .quantity = 2}});
  // The button is made after the cart is filled and gets no call in this test: its text has to
  // follow the table's state by itself.
  TableBillButton button(*container, host.get());
  ASSERT_EVENTUALLY_EQ(button.text(), QStringLiteral("Bill"));

  EXPECT_TRUE(printBill(QStringLiteral("t2")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill #1 · Table 2 — waiting for payment"));
  ASSERT_EVENTUALLY_EQ(kitchenJobs(), 1u);  // the kitchen had nothing yet: it gets the order too
  EXPECT_EQ(receipts(), 1u);
  EXPECT_EQ(session(QStringLiteral("t2"))->reservedBillNumber, 1);
  EXPECT_TRUE(session(QStringLiteral("t2"))->billPrintedAt);
  ASSERT_EVENTUALLY_EQ(button.text(), QStringLiteral("Reprint"));

  // The order is unchanged, so only the receipt count rises. The kitchen has both dosas and gets
  // no second ticket.
  EXPECT_TRUE(printBill(QStringLiteral("t2")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill #1 · Table 2 — waiting for payment"));
  EXPECT_EQ(receipts(), 2u);
  EXPECT_EQ(kitchenJobs(), 1u);

  // A changed order prints as a new bill again, under the same number.
  cart()->updateQuantity(dosa, 3);
  EXPECT_TRUE(printBill(QStringLiteral("t2")));
  EXPECT_EQ(receipts(), 3u);
  EXPECT_EQ(session(QStringLiteral("t2"))->reservedBillNumber, 1);

  // The checkout has to take the number the table reserved, since the guests already hold paper
  // with it.
  const std::optional<CheckoutResult> paid = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->bill.billNumber, 1);
  EXPECT_EQ(paid->bill.tableLabel, QStringLiteral("Table 2"));
  fill({{.item = tea, .quantity = 1}});
  const std::optional<CheckoutResult> next = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(next);
  // Three prints and one checkout used up number 1 only, so the next sale gets 2 and the series
  // has no gap.
  EXPECT_EQ(next->bill.billNumber, 2);
}

// "Bill" pressed twice before the first bill printed: both print the one number the table keeps, and no
// number is drawn for nothing.
TEST_F(TableActionsTest, TwoQuickBillPressesReserveOneNumber) {
  connectBillPrinter();
  bill(QStringLiteral("t2"));
  fill({{.item = dosa, .quantity = 2}});
  TableBillButton button(*container, host.get());
  // The test presses the real button, so it has to be on screen first.
  button.show();
  ASSERT_EVENTUALLY(button.isVisible());
  // Nothing waits between the two clicks, so the second comes while the first bill is still under
  // way. Both must print, which is why two receipts are expected and not one.
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(receipts(), 2u);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill #1 · Table 2 — waiting for payment"));
  EXPECT_EQ(session(QStringLiteral("t2"))->reservedBillNumber, 1);

  const std::optional<CheckoutResult> paid = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->bill.billNumber, 1);
  fill({{.item = tea, .quantity = 1}});
  const std::optional<CheckoutResult> next = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(next);
  // Had the second press drawn a number of its own, this sale would be 3.
  EXPECT_EQ(next->bill.billNumber, 2);
}

// The lines of a paid table that the kitchen never had print with the bill. A kitchen printer that does
// not take them is told to the cashier with "Retry", not hidden behind "Printed successfully".
TEST_F(TableActionsTest, APaidBillsKotThatDidNotPrintIsToldWithRetryAndRecordedOnlyOnceItPrinted) {
  connectBillPrinter();
  await(container->notifier(kotPrintOnCheckoutProvider)->setEnabled(true));
  await(container->notifier(kitchenPrinterQueueProvider)->set(QString()));  // the kitchen's printer not chosen
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}});
  // The payment succeeds although the kitchen's ticket does not: the sale is complete and the
  // missing ticket is a separate message.
  EXPECT_TRUE(await(performBillingQuickPay(host.get(), *container, QStringLiteral("Cash"))));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT not sent: Choose the kitchen printer in Settings."));
  EXPECT_EQ(receipts(), 1u);
  // Nothing printed, so nothing is recorded, and the ticket number 1 is still free for the retry.
  EXPECT_TRUE(tickets().empty());

  // The printer is chosen while the message is still up, and the retry has to use the new choice
  // instead of the one that failed.
  await(container->notifier(kitchenPrinterQueueProvider)->set(QStringLiteral("Kitchen")));
  ASSERT_EQ(scaffoldMessengerKey()->current()->actionLabel(), QStringLiteral("Retry"));
  scaffoldMessengerKey()->current()->triggerAction();
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 sent"));
  EXPECT_EQ(kitchenJobs(), 1u);
  ASSERT_EQ(tickets().size(), 1u);
  // The order is already paid, so its late ticket is recorded as billed straight away and does not
  // turn up as open work.
  EXPECT_EQ(tickets()[0].status, QStringLiteral("billed"));
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[0].itemsJson)), QStringList{"Tea 2"});
}

TEST_F(TableActionsTest, ATableWithoutAnOrderIsNotBilledAndAFailedKotStillLetsTheBillPrint) {
  connectBillPrinter();
  // The refusal comes before anything is stored: Table 4 gets no session and no receipt is
  // printed.
  EXPECT_FALSE(printBill(QStringLiteral("t4")));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("This table has no order to bill."));
  EXPECT_FALSE(session(QStringLiteral("t4")));
  EXPECT_EQ(receipts(), 0u);

  await(container->notifier(kitchenPrinterQueueProvider)->set(QString()));  // the kitchen's printer not chosen
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}});
  // The bill is answered with true although the kitchen's ticket cannot go out, since guests who
  // want to pay should not be held up by it.
  EXPECT_TRUE(printBill(QStringLiteral("t1")));
  EXPECT_EQ(receipts(), 1u);
  // The kitchen is still owed the order.
  ASSERT_EVENTUALLY(tickets().empty() && !session(QStringLiteral("t1"))->lastKotItemsJson);
}

// A kitchen printer that took the connection and does not read holds its KOT
// for its time limits; the guests' bill does not wait for it.
class StuckKitchenPrinterTest : public TableActionsTest {
 protected:
  // Twenty seconds for each step keep the kitchen's send pending while the bill is checked. With
  // short limits the send could fail first, and the test would no longer show that the bill went
  // ahead of it.
  StuckKitchenPrinterTest()
      : TableActionsTest({networkPrinterSenderProvider.overrideWithValue(std::make_shared<NetworkPrinterSender>(
            NetworkPrinterLimits{.connect = 20s, .write = 20s, .status = 20s}))}) {}
};

TEST_F(StuckKitchenPrinterTest, TheTableBillDoesNotWaitForTheKitchensTicket) {
  // The listener comes first because the printer's address needs its port.
  RawPrinterListener stuck({.reading = PrinterReading::never});
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
  await(container->notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(stuck.port())));
  connectBillPrinter();
  bill(QStringLiteral("t2"));
  fill({{.item = dosa, .quantity = 2}});
  const auto answer = startTableBill(QStringLiteral("t2"));
  ASSERT_EVENTUALLY(answer->has_value());
  // The first star goes through the shared handle, the second takes the answer out of the
  // optional. With one star the check would pass on any answer, false included.
  EXPECT_TRUE(**answer);
  EXPECT_EQ(receipts(), 1u);
  EXPECT_EQ(session(QStringLiteral("t2"))->reservedBillNumber, 1);
  ASSERT_EQ(tickets().size(), 1u);
  // The ticket is on record before its print has ended, under a status of its own that tells it
  // from one the kitchen has.
  EXPECT_EQ(tickets()[0].status, QStringLiteral("printing")) << "the kitchen's ticket is still on its way";
}

// A kitchen printer slow to read: a ticket it has not taken within the write limit is given up.
class SlowKitchenPrinterTest : public TableActionsTest {
 protected:
  // The write limit of 1500 ms is what the failure message further down gives as 1.5 s, so the two
  // have to change together.
  SlowKitchenPrinterTest()
      : TableActionsTest({networkPrinterSenderProvider.overrideWithValue(std::make_shared<NetworkPrinterSender>(
            NetworkPrinterLimits{.connect = 1500ms, .write = 1500ms, .status = 2s}))}) {}
};

// The printer misses the write limit with most of the ticket still queued for
// it: the send drops that rest, so the printer never gets the whole ticket
// later, and the one Retry the cashier is offered prints it whole once.
TEST_F(SlowKitchenPrinterTest, AGivenUpTicketLeavesNoRestAtThePrinterAndTheCashiersRetryPrintsItWholeOnce) {
  // The listener takes the connection but reads nothing until startReading, which makes the first
  // send run into its write limit. It answers status requests, so the retry can be confirmed.
  RawPrinterListener slow({.reading = PrinterReading::whenTold, .answersStatus = true});
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
  await(container->notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(slow.port())));
  auto* screen = new BillingScreen(*container, std::nullopt, [](const QString&) {}, host.get());
  screen->resize(1000, 700);
  screen->show();
  bill(QStringLiteral("t1"));
  // The order has to be this long: a short ticket would fit into the system's socket buffers and
  // count as written with nobody reading. Each dish has an id of its own, from -1 to -600.
  std::vector<CartItem> longOrder;
  for (int dish = 1; dish <= 600; ++dish) {
    longOrder.push_back(
        {.item = customCartItem(-dish, QStringLiteral("Dish number %1 of the long order").arg(dish), 10), .quantity = 1});
  }
  fill(longOrder);

  EXPECT_TRUE(screen->runShortcut(Qt::Key_F4, {}));
  // Only the beginning and the end of the message are compared, because the text in the brackets
  // is not fixed by this test.
  const QString givenUp =
      QStringLiteral("KOT failed: Kitchen printer at 127.0.0.1:%1 did not take the whole ticket within 1.5 s (")
          .arg(slow.port());
  ASSERT_EVENTUALLY(shownMessage().startsWith(givenUp));
  EXPECT_TRUE(shownMessage().endsWith(QStringLiteral("; it may have printed in part."))) << shownMessage().toStdString();
  EXPECT_TRUE(tickets().empty());
  EXPECT_FALSE(session(QStringLiteral("t1"))->lastKotItemsJson) << "the kitchen is still owed the order";

  // Reading begins before the retry, so whatever the first connection still held would now arrive
  // and be counted below.
  slow.startReading();
  QToolButton* retry = nullptr;
  for (QToolButton* button : scaffoldMessengerKey()->current()->findChildren<QToolButton*>()) {
    if (button->text() == QStringLiteral("Retry")) retry = button;
  }
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 sent"));
  // Waits until each connection has ended as a job. Counting earlier could miss a late rest of the
  // first ticket, the very thing looked for.
  ASSERT_EVENTUALLY(slow.connections() >= 1 && slow.jobs().size() == std::size_t(slow.connections()));
  const QByteArray printed = slow.jobs().back();
  ASSERT_TRUE(printed.endsWith(escPosStatusRequest()));
  // The status request follows the ticket on the same connection. Cutting it off leaves the bare
  // slip, which can be compared with jobs that lack the request.
  const QByteArray slip = printed.chopped(escPosStatusRequest().size());
  // The ticket number and dish 600 together show that the slip kept used as the measure reaches to
  // the end of the order.
  EXPECT_TRUE(slip.contains("KOT #: 1") && slip.contains("Dish number 600 of the long order"));
  int whole = 0;
  // A job cut short cannot start with the whole slip, so it adds 0. If the first send had also
  // arrived complete, the sum would be 2.
  for (const QByteArray& job : slow.jobs()) whole += job.startsWith(slip) ? 1 : 0;
  EXPECT_EQ(whole, 1) << "the kitchen got the ticket whole " << whole << " times";
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
  delete screen;
}

TEST_F(TableActionsTest, WithoutAPrinterTheBillsPdfIsOfferedAndTheBillCountsAsPrinted) {
  bill(QStringLiteral("t3"));
  fill({{.item = coffee, .quantity = 1}});
  // Started without waiting, because the answer comes only after the sheet is closed.
  const auto answer = startTableBill(QStringLiteral("t3"));
  BillPdfOptionsSheet* sheet = nullptr;
  ASSERT_EVENTUALLY((sheet = shown<BillPdfOptionsSheet>()) != nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>("billPdfReason")->text(),
            QStringLiteral("No printer connected. Share or print the table bill instead."));
  // An open sheet is not yet a printed bill. Closing it counts as one, even when nothing was
  // shared or printed, as the checks after reject show.
  EXPECT_FALSE(session(QStringLiteral("t3"))->billPrintedAt);
  sheet->reject();
  ASSERT_EVENTUALLY(answer->has_value());
  EXPECT_TRUE(**answer);
  EXPECT_TRUE(session(QStringLiteral("t3"))->billPrintedAt);

  // The receipt printer refuses the job: the same sheet, with the printer's reason.
  connectBillPrinter();
  // Now a printer is connected and refuses the job, so the reason in the sheet has to be the
  // failure and not the missing printer.
  queues->sendFails = true;
  const auto refused = startTableBill(QStringLiteral("t3"));
  ASSERT_EVENTUALLY((sheet = shown<BillPdfOptionsSheet>()) != nullptr);
  EXPECT_TRUE(sheet->findChild<QLabel*>("billPdfReason")->text().startsWith(QStringLiteral("Bill not printed: ")));
  sheet->reject();
  ASSERT_EVENTUALLY(refused->has_value());
  EXPECT_TRUE(**refused);
}

// The button's messages show on its own screen, each waiting behind the one
// shown; the app-wide bar is left to what it shows.
TEST_F(TableActionsTest, TheKotButtonPrintsTheCounterCartWholeAndATablesChangesOnly) {
  auto* screen = new QWidget(host.get());
  auto* button = new SendKotButton(*container, screen);
  // The screen gets message bars of its own, run by the test's clock, so display times pass by
  // advancing it and not by waiting.
  ScreenSnackBars::install(screen, clock);
  screen->resize(host->size());
  screen->show();
  EXPECT_FALSE(button->isVisible());  // an empty cart
  fill({{.item = tea, .quantity = 1}});
  ASSERT_EVENTUALLY(button->isVisible());
  // Puts a message on the app-wide bar first, so a button that wrote there would be noticed.
  showTableActionMessage(QStringLiteral("Table 2 is separate again"));
  button->click();
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(button), QStringLiteral("KOT #1 sent to kitchen printer"));
  EXPECT_EQ(shownMessage(), QStringLiteral("Table 2 is separate again")) << "the app's bar is not replaced";
  button->click();
  // The second press has printed as well, but its message queues behind the first instead of
  // replacing it.
  ASSERT_EVENTUALLY_EQ(ScreenSnackBars::of(button, clock)->waiting(), 1);
  EXPECT_EQ(messageOnScreenOf(button), QStringLiteral("KOT #1 sent to kitchen printer")) << "the next one waits";
  clock->advance(std::chrono::seconds(3));
  // The counter cart did not change between the presses and still printed again as #2. At a table
  // the same second press sends nothing, as the end of this test shows.
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(button), QStringLiteral("KOT #2 sent to kitchen printer"));

  bill(QStringLiteral("t5"));  // the counter cart comes along
  clock->advance(std::chrono::seconds(3));
  button->click();
  // Table 5 has had no ticket yet, so the tea brought along from the counter is new to it and goes
  // out as #3.
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(button), QStringLiteral("KOT #3 sent — Table 5"));
  clock->advance(std::chrono::seconds(3));
  button->click();
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(button), QStringLiteral("Nothing new to send — the kitchen has every item"));
}

TEST_F(TableActionsTest, TheTableChipSwitchesTablesAndNamesTheStageOfTheOneBilled) {
  BillingTableSelector selector(*container, {.compact = true, .fill = true}, host.get());
  selector.show();
  EXPECT_EQ(selector.shownText(), QStringLiteral("Select table"));
  fill({{.item = tea, .quantity = 1}});

  QMenu* menu = selector.openMenu();
  const QList<QAction*> entries = menu->actions();
  // Looks an entry up by its text and gives null when the menu has none, so a missing entry can be
  // tested too.
  auto entry = [&](const QString& text) -> QAction* {
    for (QAction* action : entries) {
      if (action->text() == text) return action;
    }
    return nullptr;
  };
  ASSERT_TRUE(entry(QStringLiteral("Table 3")));
  EXPECT_FALSE(entry(QStringLiteral("Print bill")));  // no table is billed yet
  entry(QStringLiteral("Table 3"))->trigger();
  // Triggering an action from code does not close its menu as a click would.
  menu->close();
  ASSERT_EVENTUALLY_EQ(selector.shownText(), QStringLiteral("Table 3"));
  ASSERT_EVENTUALLY_EQ(linesOf(cartState().items), QStringList{"Tea 1"});  // the counter's lines came along
  await(tables()->flushRegister());
  // The stage is added to the table's name once the register's order has been flushed to the
  // table.
  ASSERT_EVENTUALLY_EQ(selector.shownText(), QStringLiteral("Table 3 · Running"));

  await(container->notifier(tableManagementEnabledProvider)->setEnabled(false));
  EXPECT_FALSE(selector.isVisible());
}

TEST_F(TableActionsTest, F2StoresTheOpenTableBeforeTheFloorAndF6PrintsItsBill) {
  QStringList visited;
  // The screen reports where it wants to go through this callback, so the visits can be listed
  // without a router.
  auto* screen = new BillingScreen(
      *container, std::nullopt, [&](const QString& to) { visited << to; }, host.get());
  screen->resize(1000, 700);
  screen->show();
  bill(QStringLiteral("t6"));
  fill({{.item = coffee, .quantity = 2}});

  EXPECT_TRUE(screen->runShortcut(Qt::Key_F2, {}));
  ASSERT_EVENTUALLY_EQ(visited, QStringList{"/tables"});
  // Checked without a wait: by the time the floor is visited, the lines have to be stored already,
  // or the floor would show the table without them.
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t6"))), QStringList{"Coffee 2"});

  EXPECT_TRUE(screen->runShortcut(Qt::Key_F6, {}));
  BillPdfOptionsSheet* sheet = nullptr;
  ASSERT_EVENTUALLY((sheet = shown<BillPdfOptionsSheet>()) != nullptr);
  sheet->reject();
  ASSERT_EVENTUALLY(session(QStringLiteral("t6"))->billPrintedAt.has_value());
  EXPECT_EQ(session(QStringLiteral("t6"))->reservedBillNumber, 1);

  await(container->notifier(tableManagementEnabledProvider)->setEnabled(false));
  // False means the key was not taken. With tables switched off the register has no floor to go
  // to, and the list of visits must stay at one.
  EXPECT_FALSE(screen->runShortcut(Qt::Key_F2, {}));
  cart()->clearCart();
  settle();
  EXPECT_FALSE(screen->runShortcut(Qt::Key_F6, {}));  // no table, nothing to bill
  EXPECT_EQ(visited, QStringList{"/tables"});
  // The screen's callback refers to the local list of visits, so the screen is deleted before that
  // list goes out of scope.
  delete screen;
}

}  // namespace
}  // namespace morvado::testing
