/*
 * Runs the register's dialogs for holding, recalling and clearing carts, saving estimates, and
 * listing and voiding recent bills, over a real database. A test opens a dialog through its show
 * function, finds it among the host's visible children, acts on its widgets, and then compares the
 * cart, the tables and the message shown. Database writes and watched lists arrive later than the
 * click that caused them, so such results are waited for, while changes made at once are checked
 * directly. Two small tests need no database: the age text of held bills and the answer of the
 * void reason dialog.
 */
#include "billing/saved_bill_dialogs_fixture.h"
#include "core/widgets/elided_label.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/presentation/clear_cart_dialog.h"
#include "features/billing/presentation/estimate_sheet.h"
#include "features/billing/presentation/held_bill_dialogs.h"
#include "features/billing/presentation/recent_bills_dialog.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/void_reason_dialog.h"
#include "features/inventory/data/stock_movement_type.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace morvado::testing {
namespace {

class SavedBillDialogs : public SavedBillDialogsTest {
 protected:
  // Replaces whatever the cart held with the given number of lines at 10 each. Every line gets its
  // own negative id, as these are typed lines and not stored items. A failed assertion here ends
  // only this helper, not the calling test.
  void fillCart(int lines) {
    std::vector<CartItem> items;
    for (int index = 1; index <= lines; ++index) {
      items.push_back({.item = customCartItem(-index, QStringLiteral("Line %1").arg(index), 10), .quantity = 1});
    }
    ASSERT_TRUE(cart()->replaceCartContents(items, Money()));
  }
  // Reads the table itself, so open dining table orders are included, unlike in the provider's
  // list of parked bills.
  std::vector<HeldBill> heldRows() {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->select(db->heldBills()).orderBy({db->heldBills().id.asc()}).get());
  }
  // The parked bills once the register's watch has them.
  void waitForParked(std::size_t count) {
    ASSERT_EVENTUALLY_EQ(container->read(heldBillsProvider).size(), count);
  }
  RecentBillsDialog* openRecentBills() {
    showRecentBillsDialog(&host, *container);
    RecentBillsDialog* dialog = openDialog<RecentBillsDialog>();
    EXPECT_NE(dialog, nullptr);
    // The dialog is filled after it opens, so the rows may be searched only once it reports
    // loaded. The checks are the non-fatal kind because a fatal one cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(waitUntil([dialog] { return dialog->loaded(); }));
    return dialog;
  }
  static QStringList titles(RecentBillsDialog* dialog) {
    QStringList shown;
    for (ElidedLabel* title : dialog->findChildren<ElidedLabel*>(QStringLiteral("billTitle"))) {
      // The label may shorten what it paints, so the full text is compared.
      shown << title->fullText();
    }
    return shown;
  }
  // Rows are found by object name, which carries the bill's id; null means the bill is not listed.
  static QWidget* row(RecentBillsDialog* dialog, std::int64_t billId) {
    return dialog->findChild<QWidget*>(QStringLiteral("bill_%1").arg(billId));
  }
  void signIn(std::int64_t id, const QString& name, const QString& role) {
    await(container->notifier(staffLoginEnabledProvider)->set(true));
    // Every role except cashier may manage. The right is set by hand here, so a test can also give
    // or withhold it without signing anybody in.
    container->notifier(canManageProvider)->set(role != QStringLiteral("cashier"));
    StaffUser staff;
    staff.id = id;
    staff.name = name;
    staff.role = role;
    container->notifier(currentStaffProvider)->set(staff);
  }
};

TEST_F(SavedBillDialogs, HoldPrefillsTheNextNumberAndStoresTheLabelAsTyped) {
  const struct {
    // Null leaves the suggested label alone, which differs from typing an empty one: empty is
    // stored as "Held Bill", while spaces are kept as they are.
    const char* typed;
    const char* stored;
  } cases[] = {{nullptr, "Bill #3"}, {"", "Held Bill"}, {"   ", "   "}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stored);
    // Each case starts from an empty table; the previous one left two parked bills, a table order
    // and the newly held cart.
    for (const HeldBill& row : heldRows()) await(container->read(heldBillsRepositoryProvider)->deleteHeldBill(row.id));
    for (int held = 0; held < 2; ++held) {
      fillCart(1);
      ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("Earlier"))));
    }
    settle();
    // A dining table's open order shares the table but is no parked bill.
    await(container->read(heldBillsRepositoryProvider)
              ->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"),
                                 {{.item = customCartItem(-9, QStringLiteral("Soup"), 90), .quantity = 1}}, Money(),
                                 std::nullopt, std::nullopt));
    // The suggested number is taken from the parked list, so the list must have caught up before
    // the dialog opens: two parked bills suggest "Bill #3", with the table order left out.
    waitForParked(2);
    fillCart(2);
    showHoldBillDialog(&host, *container);
    HoldBillDialog* dialog = openDialog<HoldBillDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelField()->text(), "Bill #3");
    if (test.typed) dialog->labelField()->setText(QString::fromUtf8(test.typed));
    dialog->hold();
    ASSERT_EVENTUALLY(openDialog<HoldBillDialog>() == nullptr);
    EXPECT_TRUE(cartState().items.empty());
    // Two earlier bills, the table order and the cart just held.
    ASSERT_EQ(heldRows().size(), 4u);
    // The rows are sorted by id, so the last one is the newest.
    EXPECT_EQ(heldRows().back().label, test.stored);
    ASSERT_EVENTUALLY_EQ(snackBarText(), QStringLiteral("\"%1\" held").arg(QString::fromUtf8(test.stored)));
  }
}

// Both actions answer with a message and open no dialog, so there is nothing for the cashier to
// dismiss.
TEST_F(SavedBillDialogs, AnEmptyCartIsNeitherHeldNorCleared) {
  showHoldBillDialog(&host, *container);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Cart is empty, nothing to hold");
  showClearCartDialog(&host, *container);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Cart is already empty");
  EXPECT_EQ(openDialog<HoldBillDialog>(), nullptr);
  EXPECT_EQ(openDialog<ClearCartDialog>(), nullptr);
  EXPECT_TRUE(heldRows().empty());
}

TEST_F(SavedBillDialogs, RecallIsRefusedWhileTheCartHasLinesAndThenTakesTheBillBackOnce) {
  fillCart(3);
  ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("Table walk-in"))));
  waitForParked(1);
  // Holding emptied the cart, so it is given a line again to stand in the way of the recall.
  fillCart(1);
  showRecallBillDialog(&host, *container);
  RecallBillDialog* dialog = openDialog<RecallBillDialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->shown().size(), 1u);
  // Taken as a copy, because the dialog's own list changes once the bill is recalled, and the same
  // bill is passed again below.
  const HeldCart held = dialog->shown().front();
  EXPECT_EQ(dialog->findChild<ElidedLabel*>(QStringLiteral("heldDetails"))->fullText(), "3 items \u2022 just now");

  dialog->recall(held);
  // A refused recall changes nothing: the cart keeps its line, the held row stays and the dialog
  // remains open for another try.
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Hold or finish the current bill before recalling another");
  EXPECT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(heldRows().size(), 1u);
  EXPECT_TRUE(dialog->isVisible());

  cart()->clearCart();
  dialog->recall(held);
  dialog->recall(held);  // a second tap while the first is written
  ASSERT_EVENTUALLY(openDialog<RecallBillDialog>() == nullptr);
  // The second tap neither repeats the recall nor replaces the success message with an error.
  EXPECT_EQ(cartState().items.size(), 3u);
  EXPECT_TRUE(heldRows().empty());
  ASSERT_EVENTUALLY_EQ(snackBarText(), "\"Table walk-in\" recalled");
}

TEST_F(SavedBillDialogs, DiscardRemovesTheHeldBillFromTheOpenList) {
  fillCart(1);
  ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("One"))));
  waitForParked(1);
  showRecallBillDialog(&host, *container);
  RecallBillDialog* dialog = openDialog<RecallBillDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QToolButton*>(QStringLiteral("discard"))->click();
  // The row must vanish from the dialog that is already open, without opening it again.
  ASSERT_EVENTUALLY(dialog->shown().empty());
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("noHeldBills"))->isVisible());
  EXPECT_TRUE(heldRows().empty());
}

TEST(HeldAge, CountsWholeUnitsRoundedDown) {
  const QDateTime now(QDate(2025, 1, 31), QTime(12, 0));
  const struct {
    qint64 secondsAgo;
    // The limits lie at 60 seconds, 60 minutes and 24 hours, and the rest is dropped: 3599 seconds
    // is still 59m, 25 hours is 1d, and one second short of three days is 2d.
    const char* shown;
  } cases[] = {{0, "just now"}, {59, "just now"}, {60, "1m ago"}, {59 * 60 + 59, "59m ago"},
               {61 * 60, "1h ago"}, {25 * 3600, "1d ago"}, {3 * 86400 - 1, "2d ago"}};
  for (const auto& test : cases) {
    EXPECT_EQ(heldAgeText(now.addSecs(-test.secondsAgo), now), test.shown) << test.secondsAgo;
  }
}

TEST_F(SavedBillDialogs, ClearAsksWithTheLineCountAndEmptiesTheCart) {
  fillCart(2);
  showClearCartDialog(&host, *container);
  ClearCartDialog* dialog = openDialog<ClearCartDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("clearText"))->text(),
            "Clear all 2 items from the current bill?\nThis action cannot be undone.");
  // Closing without confirming keeps both lines.
  dialog->reject();
  EXPECT_EQ(cartState().items.size(), 2u);

  showClearCartDialog(&host, *container);
  // The rejected dialog is hidden, so openDialog finds the new one. The cart is empty as soon as
  // the click returns, which is why the next check does not wait.
  openDialog<ClearCartDialog>()->findChild<QPushButton*>(QStringLiteral("clear"))->click();
  EXPECT_TRUE(cartState().items.empty());
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Cart cleared");
  EXPECT_EQ(openDialog<ClearCartDialog>(), nullptr);
}

TEST_F(SavedBillDialogs, SavingTheCartAsAnEstimateNeedsLinesAndNoCheckout) {
  const struct {
    int lines;
    bool paying;
    bool enabled;
    // The explanation depends only on whether there are lines: during a checkout the entry is
    // disabled but keeps its usual text.
    const char* detail;
  } cases[] = {{0, false, false, "Add items to the cart first"},
               {2, false, true, "Save the current register bill as an estimate"},
               {2, true, false, "Save the current register bill as an estimate"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.lines);
    cart()->clearCart();
    if (test.lines > 0) fillCart(test.lines);
    if (test.paying) ASSERT_TRUE(cart()->beginCheckout());
    // Built after the cart and the checkout are set up, so each case checks the state in which the
    // sheet opens.
    EstimateSheet sheet(*container, &host);
    QPushButton* fromCart = sheet.entry(QStringLiteral("saveCartAsEstimate"));
    EXPECT_EQ(fromCart->isEnabled(), test.enabled);
    EXPECT_EQ(fromCart->findChild<QLabel*>(QStringLiteral("detail"))->text(), test.detail);
    EXPECT_TRUE(sheet.entry(QStringLiteral("newEstimate"))->isEnabled());
    EXPECT_TRUE(sheet.entry(QStringLiteral("viewEstimates"))->isEnabled());
    // Ends the checkout this case began, so it does not outlast the sheet.
    if (test.paying) cart()->endCheckout();
  }
}

TEST(VoidReason, AnswersTheChosenOrTypedReason) {
  const struct {
    const char* name;
    // The reasons picked one after another. None at all shows the preselected answer, "Customer
    // cancelled".
    std::vector<const char*> chosen;
    const char* typed;
    // Typed text is trimmed, and when nothing is left of it the answer falls back to "Other". Text
    // typed earlier counts only while "Other" is the chosen reason.
    const char* answer;
  } cases[] = {
      {"at once", {}, nullptr, "Customer cancelled"},
      {"other, empty", {"Other"}, "", "Other"},
      {"other, spaces", {"Other"}, "   ", "Other"},
      {"other, typed", {"Other"}, "  Printer jammed  ", "Printer jammed"},
      {"typed, then another", {"Other", "Duplicate bill"}, "Printer jammed", "Duplicate bill"},
      {"typed text kept", {"Other", "Duplicate bill", "Other"}, "Printer jammed", "Printer jammed"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    VoidReasonDialog dialog(QStringLiteral("Invoice INV/2024-25/0001"));
    EXPECT_EQ(dialog.windowTitle(), "Void Invoice INV/2024-25/0001?");
    for (const char* reason : test.chosen) {
      dialog.chooseReason(QString::fromUtf8(reason));
      // The dialog is never shown here, so isVisible would be false for the field; isVisibleTo
      // asks whether it would appear along with the dialog. Typing only into an empty field means
      // that a return to "Other" has to find the earlier text still there.
      if (test.typed && dialog.otherField()->isVisibleTo(&dialog) && dialog.otherField()->text().isEmpty()) {
        dialog.otherField()->setText(QString::fromUtf8(test.typed));
      }
    }
    EXPECT_EQ(dialog.reason(), test.answer);
  }
}

TEST_F(SavedBillDialogs, CancellingTheReasonAnswersNone) {
  // The outer optional says whether the dialog has answered, the inner one whether a reason was
  // given. Cancelling has to give an answer that holds no reason.
  std::optional<std::optional<QString>> answer;
  // The lambda is a temporary that is gone after this statement, while its coroutine goes on
  // waiting. Everything it needs is therefore passed as parameters, which the coroutine keeps;
  // captures would dangle.
  spawn([](QWidget* host, std::optional<std::optional<QString>>* out) -> Task<void> {
    Task<std::optional<QString>> asking = showVoidReasonDialog(host, QStringLiteral("Bill #4"));
    out->emplace(co_await std::move(asking));
  }(&host, &answer));
  ASSERT_EVENTUALLY(openDialog<VoidReasonDialog>() != nullptr);
  openDialog<VoidReasonDialog>()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  ASSERT_EVENTUALLY(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(SavedBillDialogs, RecentBillsListTheNewestTwentyByIdWhateverTheirNumbers) {
  for (int index = 1; index <= 25; ++index) {
    // Numbers restart and times go back: only the id orders the list.
    addBill({.billDateTime = clock->now().addSecs(-index * 60), .billNumber = std::int64_t{index % 7}});
  }
  RecentBillsDialog* dialog = openRecentBills();
  ASSERT_EQ(titles(dialog).size(), 20);
  EXPECT_NE(row(dialog, 25), nullptr);
  EXPECT_NE(row(dialog, 6), nullptr);
  EXPECT_EQ(row(dialog, 5), nullptr);
  EXPECT_EQ(titles(dialog).front(), "Bill #4");  // bill 25
  // The anchored pattern keeps only the row widgets, leaving out any child whose name merely
  // contains such text.
  const QList<QWidget*> rows = dialog->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^bill_\\d+$")));
  EXPECT_EQ(rows.front()->objectName(), "bill_25");
  EXPECT_EQ(rows.back()->objectName(), "bill_6");
}

TEST_F(SavedBillDialogs, ACashierSeesOnlyTheirOwnBills) {
  const std::int64_t mine = addBill({.staffId = std::int64_t{2}, .staffName = QStringLiteral("Meena")});
  const std::int64_t theirs = addBill({.staffId = std::int64_t{3}, .staffName = QStringLiteral("Ravi")});
  const std::int64_t nobody = addBill({});
  const struct {
    const char* who;
    bool signedIn;
    const char* role;
    // Newest first. The bill without a staff member is hidden from the cashier as well, and the
    // owner signs in with the same id 2, so it is the role that widens the list.
    std::vector<std::int64_t> listed;
  } cases[] = {{"login off", false, "", {nobody, theirs, mine}},
               {"cashier", true, "cashier", {mine}},
               {"owner", true, "owner", {nobody, theirs, mine}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.who);
    if (test.signedIn) signIn(2, QStringLiteral("Meena"), QString::fromUtf8(test.role));
    RecentBillsDialog dialog(*container, &host);
    ASSERT_EVENTUALLY(dialog.loaded());
    std::vector<std::int64_t> listed;
    for (QWidget* shown : dialog.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^bill_\\d+$")))) {
      // Cuts off the five characters of "bill_" to get the id.
      listed.push_back(shown->objectName().mid(5).toLongLong());
    }
    EXPECT_EQ(listed, test.listed);
  }
}

TEST_F(SavedBillDialogs, AVoidedBillIsStruckThroughWithItsReasonAndCannotBeVoidedAgain) {
  const std::int64_t invoice = addBill({.billNumber = std::int64_t{1}, .invoiceNo = QStringLiteral("INV/2024-25/0001")});
  const std::int64_t voided = addBill({.billNumber = std::int64_t{2}, .status = QStringLiteral("voided"),
                                       .voidReason = QStringLiteral("Duplicate bill"),
                                       .staffName = QStringLiteral("Asha")});
  const std::int64_t voidedWithoutReason = addBill({.billNumber = std::int64_t{3}, .status = QStringLiteral("voided")});
  RecentBillsDialog* dialog = openRecentBills();
  // A stored invoice number takes the place of the bill number in the title.
  EXPECT_EQ(titles(dialog), QStringList({"Bill #3  \u2022 VOID", "Bill #2  \u2022 VOID", "Invoice INV/2024-25/0001"}));
  const auto titleOf = [&](std::int64_t id) { return row(dialog, id)->findChild<ElidedLabel*>("billTitle"); };
  const auto detailsOf = [&](std::int64_t id) { return row(dialog, id)->findChild<ElidedLabel*>("billDetails")->fullText(); };
  const auto voidButtonOf = [&](std::int64_t id) { return row(dialog, id)->findChild<QToolButton*>("Void bill"); };
  EXPECT_TRUE(titleOf(voided)->font().strikeOut());
  EXPECT_FALSE(titleOf(invoice)->font().strikeOut());
  const QString time = clock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  EXPECT_EQ(detailsOf(voided), time + " \u2022 Asha \u2022 Reason: Duplicate bill");
  // Without a staff name or a reason those parts are left out together with their separators, and
  // only the time remains.
  EXPECT_EQ(detailsOf(voidedWithoutReason), time);
  // A voided row has no void button at all, not merely a disabled one.
  EXPECT_EQ(voidButtonOf(voided), nullptr);
  EXPECT_NE(voidButtonOf(invoice), nullptr);
}

TEST_F(SavedBillDialogs, AVoidWithoutTheRightIsRefusedBeforeAnyQuestion) {
  const std::int64_t id = addBill({.billNumber = std::int64_t{1}});
  // Staff login on and nobody signed in: the list shows all, the void is refused.
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  // Withheld by hand, since with no one signed in there is no role to derive it from.
  container->notifier(canManageProvider)->set(false);
  RecentBillsDialog* dialog = openRecentBills();
  ASSERT_NE(row(dialog, id), nullptr);
  row(dialog, id)->findChild<QToolButton*>("Void bill")->click();
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Only an Owner or Admin can void bills");
  EXPECT_EQ(openDialog<VoidReasonDialog>(), nullptr);
  // A bill that was never voided has no status, so an empty value is the untouched state.
  EXPECT_EQ(bill(id).status, std::nullopt);
}

TEST_F(SavedBillDialogs, AVoidPutsTheStockBackAsVoidedMovementsAndShowsTheBillAsVoid) {
  // Saving the bill below does not reduce this stock, so putting 1.5 back gives 11.5 and not 10.
  const Item rice = insertItem({.name = QStringLiteral("Rice"), .price = 60, .sellUnit = QStringLiteral("KGS"), .stockQty = 10});
  const std::int64_t id = addBill({.billNumber = std::int64_t{12}},
                                  {{.itemId = rice.id, .name = "Rice", .quantity = 1.5, .total = 90},
                                   {.name = "Carry bag", .quantity = 1, .total = 5}});
  RecentBillsDialog* dialog = openRecentBills();

  // Cancelled: nothing changes.
  row(dialog, id)->findChild<QToolButton*>("Void bill")->click();
  ASSERT_EVENTUALLY(openDialog<VoidReasonDialog>() != nullptr);
  openDialog<VoidReasonDialog>()->reject();
  // Gives a void that was wrongly started time to reach the database before the checks look for
  // it.
  settle();
  EXPECT_EQ(bill(id).status, std::nullopt);
  EXPECT_TRUE(movements().empty());

  row(dialog, id)->findChild<QToolButton*>("Void bill")->click();
  ASSERT_EVENTUALLY(openDialog<VoidReasonDialog>() != nullptr);
  VoidReasonDialog* reason = openDialog<VoidReasonDialog>();
  reason->chooseReason(QStringLiteral("Wrong items billed"));
  reason->voidButton()->click();
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Bill #12 voided \u2014 stock restored");
  EXPECT_EQ(bill(id).status, "voided");
  EXPECT_EQ(bill(id).voidReason, "Wrong items billed");
  const std::vector<StockMovement> moved = movements();
  // The carry bag has no item behind it, so only the rice makes a movement.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].type, StockMovementType(StockMovementType::voided).storageCode());
  EXPECT_DOUBLE_EQ(moved[0].change, 1.5);
  EXPECT_EQ(moved[0].refId, id);
  EXPECT_DOUBLE_EQ(stockOf(rice.id), 11.5);
  // The list reloads after the void and its rows may be missing for a moment. The condition
  // therefore asks for a finished load and an existing row before it looks for the button.
  ASSERT_EVENTUALLY(dialog->loaded() && row(dialog, id) && !row(dialog, id)->findChild<QToolButton*>("Void bill"));
  EXPECT_EQ(titles(dialog), QStringList({"Bill #12  \u2022 VOID"}));
}

}  // namespace
}  // namespace morvado::testing
