// The lock gate and its PIN pad on real widgets: typed and clicked as a person
// would, over the register, on a real database file.
#include "core/database/generated/bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/staff_attendance_table.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_role.h"
#include "features/staff/presentation/staff_lock_gate.h"
#include "features/staff/presentation/staff_pin_pad.h"
#include "staff/staff_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::await;
using testing::StaffFixture;

// Puts the lock gate in a real window and checks when it covers its content, what the PIN pad
// accepts and what signing in or out changes. A test adds staff and sets the login switch through
// the fixture, shows the gate, then sends keys to the window or clicks to the pad. Staff loading
// and PIN checks finish later, so results are awaited before they are judged. The gate, the pad
// and the assertions share the fixture's container, which is where the signed-in member is read
// from.
class LockGateTest : public ::testing::Test {
 protected:
  void turnLoginOn() { await(fixture.container.notifier(staffLoginEnabledProvider)->set(true)); }

  // Call it once per test, since a widget can hold only one layout. It must also come before
  // host.windowHandle() is used, because the native window exists only once the host has been
  // shown.
  StaffLockGate* showGate(QWidget* content = new QWidget) {
    host.resize(1200, 800);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* gate = new StaffLockGate(fixture.container, content, &host);
    layout->addWidget(gate);
    host.show();
    return gate;
  }

  // Keys go to the window rather than to a chosen widget, so focus and shortcuts decide who
  // receives them, as with a real keyboard or scanner.
  void typeKeys(QWindow* window, const char* keys) {
    for (const char* key = keys; *key; ++key) QTest::keyClick(window, *key);
  }

  // Clicks the on-screen keys. The character minus '0' is the key's number, so '4' gives 4; the
  // string may hold digits only.
  void type(StaffPinPad* pad, const char* digits) {
    for (const char* digit = digits; *digit; ++digit) QTest::mouseClick(pad->digitKey(*digit - '0'), Qt::LeftButton);
  }

  // Declared before host so that it is destroyed after it: the gate inside host was built on this
  // fixture's container.
  StaffFixture fixture;
  QWidget host;
};

TEST_F(LockGateTest, ThePadOverTheRegisterStopsF9AndTheScannerUntilAPinIsEntered) {
  const std::shared_ptr<AppDatabase> db = fixture.db();
  const std::int64_t dairy = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Dairy"))));
  // Milk carries the code that is typed later, and Tea has none, so a Milk line in the cart can
  // only come from the scan.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Milk"), dairy, 30,
                                                       {.code = QStringLiteral("8901234"), .unlimitedStock = true})));
  const std::int64_t teaId = await(
      db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Tea"), dairy, 10, {.unlimitedStock = true})));
  fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  turnLoginOn();
  const Item tea = await(db->select(db->items()).where(db->items().id.equals(teaId)).getSingle());
  fixture.container.notifier(billingControllerProvider)->addItem(tea);  // an amount due, for F9
  auto* screen = new BillingScreen(fixture.container, std::nullopt, [](const QString&) {});
  StaffLockGate* gate = showGate(screen);
  // Wait for the visible pad before sending keys, otherwise they could arrive before it is there
  // to take them.
  ASSERT_EVENTUALLY(gate->pad() && gate->pad()->isVisible());
  QWindow* window = host.windowHandle();
  // Reads the cart from the controller's state, not from the screen, so it works while the
  // register is covered.
  const auto cartLines = [&] {
    QStringList names;
    for (const CartItem& line : fixture.container.read(billingControllerProvider).items) names << line.item.name;
    return names;
  };
  // Counts visible top-level dialogs; the condition adds 1 when true and 0 when false.
  const auto dialogsShown = [] {
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) shown += qobject_cast<QDialog*>(top) && top->isVisible();
    return shown;
  };

  // F9 and then a scan, meaning digits followed by Return, all sent while locked. The pad keeps
  // the first six digits, 890123, and Return submits them as a PIN, which is why "Wrong PIN" is
  // expected below.
  QTest::keyClick(window, Qt::Key_F9);
  for (const QChar digit : QStringLiteral("8901234")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  // The PIN check runs asynchronously. Waiting for it to end makes the message final and gives a
  // stray scan or F9 time to show up before the checks that nothing happened.
  ASSERT_EVENTUALLY(!gate->pad()->busy());
  EXPECT_EQ(cartLines(), QStringList{QStringLiteral("Tea")}) << "the scanned code did not reach the cart";
  EXPECT_EQ(dialogsShown(), 0) << "F9 opened nothing";
  EXPECT_TRUE(await(db->select(db->bills()).get()).empty()) << "F9 saved no bill";
  EXPECT_EQ(gate->pad()->messageText(), QStringLiteral("Wrong PIN")) << "the code went into the pad";
  EXPECT_FALSE(screen->isEnabled());

  type(gate->pad(), "4821");
  QTest::mouseClick(gate->pad()->submitKey(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!gate->covered());
  EXPECT_EQ(fixture.container.read(currentStaffProvider)->name, QStringLiteral("Asha"));
  ASSERT_TRUE(screen->isEnabled());

  // The same keystrokes as before, now with the gate open. Together the two halves show that the
  // gate made the difference, not a bad code or a dead shortcut.
  for (const QChar digit : QStringLiteral("8901234")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY(cartLines().contains(QStringLiteral("Milk")));
  EXPECT_EQ(screen->bannerText(), QStringLiteral("✓ Milk added"));
  QTest::keyClick(window, Qt::Key_F9);
  // Either a dialog or a saved bill counts as F9 having worked, so the test does not depend on
  // which way the register completes a sale.
  ASSERT_EVENTUALLY(dialogsShown() > 0 || !await(db->select(db->bills()).get()).empty()) << "F9 acts once unlocked";
  // Close whatever F9 opened so that no dialog stays on screen after the test.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
  }
}

TEST_F(LockGateTest, FailsClosedWhileTheStaffListLoadsOrCannotBeRead) {
  fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  turnLoginOn();
  // Closed only after the member and the setting are written, since both need the database, and
  // before the gate is shown, so that its staff list cannot be read.
  await(fixture.db()->close());
  StaffLockGate* gate = showGate();
  // Checked straight after showing, without waiting, so a gate that covered only after loading
  // would fail here.
  EXPECT_TRUE(gate->covered()) << "covered from the start";
  ASSERT_EVENTUALLY(gate->pad());
  ASSERT_EVENTUALLY(fixture.container.read(staffUsersProvider).hasError());
  EXPECT_TRUE(gate->pad()) << "an unreadable list keeps the pad";
  // The PIN is the right one, so a refusal can only come from the failed read. Just the start of
  // the message is compared because the error text follows it.
  type(gate->pad(), "4821");
  QTest::mouseClick(gate->pad()->submitKey(), Qt::LeftButton);
  ASSERT_EVENTUALLY(gate->pad()->messageText().startsWith(QStringLiteral("Could not check the PIN: ")));
  EXPECT_TRUE(gate->covered());
  EXPECT_FALSE(fixture.container.read(currentStaffProvider));
}

// Settings for one gate that should open. Each case has a single reason for opening, with the
// other two flags set as they would be for a locked gate.
struct OpenGateCase {
  const char* what;
  bool loginOn;
  bool active;
  bool withPin;
};

TEST_F(LockGateTest, StaysOpenWithLoginOffOrNobodyWhoCouldSignIn) {
  const OpenGateCase cases[] = {
      {"login off", false, true, true},
      {"only inactive members", true, false, true},
      {"only members without a PIN", true, true, false},
  };
  for (const OpenGateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture per case, because a member left over from an earlier one could sign in and
    // keep the gate shut. The gate is declared later in the loop body, so it is destroyed before
    // the container it uses.
    StaffFixture local;
    const std::int64_t id = local.add(QStringLiteral("Asha"), c.withPin ? QStringLiteral("4821") : QString(),
                                      StaffUserRole::owner);
    if (!c.active) await(local.staff()->update(id, {.isActive = false}));
    await(local.container.notifier(staffLoginEnabledProvider)->set(c.loginOn));
    StaffLockGate gate(local.container, new QWidget);
    gate.resize(700, 600);
    gate.show();
    // Requiring a loaded list as well shows that the gate opened on what it read, not while it was
    // still loading.
    ASSERT_EVENTUALLY(local.container.read(staffUsersProvider).hasValue() && !gate.covered());
  }
}

TEST_F(LockGateTest, ThePadTakesFourToSixDigitsAndSaysWhatWentWrong) {
  fixture.add(QStringLiteral("Ravi"), QStringLiteral("1111"), StaffUserRole::cashier);
  turnLoginOn();
  StaffLockGate* gate = showGate();
  ASSERT_EVENTUALLY(gate->pad());
  StaffPinPad* pad = gate->pad();
  QWindow* window = host.windowHandle();

  QTest::keyClick(window, Qt::Key_Backspace);
  EXPECT_EQ(pad->digits(), QString()) << "backspace on nothing";
  // Three digits are one short of the minimum. The pad refuses them itself and keeps them, so
  // typing can go on from there.
  typeKeys(window, "123");
  QTest::keyClick(window, Qt::Key_Enter);
  EXPECT_EQ(pad->messageText(), QStringLiteral("PIN must be 4–6 digits"));
  EXPECT_EQ(pad->digits(), QStringLiteral("123")) << "the digits stay";
  // Added to the 123 already there, 4, 5 and 6 fill the pad and the 7 is dropped.
  typeKeys(window, "4567");
  EXPECT_EQ(pad->digits(), QStringLiteral("123456")) << "a seventh digit changes nothing";
  EXPECT_EQ(pad->filledDots(), 6);
  EXPECT_EQ(pad->messageText(), QString()) << "typing clears the message";
  // 123456 has a valid length but belongs to nobody. Unlike the too-short entry, a PIN that was
  // checked and refused is cleared.
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(pad->messageText(), QStringLiteral("Wrong PIN"));
  EXPECT_TRUE(pad->showsError());
  EXPECT_EQ(pad->digits(), QString());

  QTest::mouseClick(pad->clockButton(), Qt::LeftButton);
  EXPECT_EQ(pad->messageText(), QStringLiteral("Enter your PIN, then tap Clock in / out"));
  type(pad, "1111");
  QTest::mouseClick(pad->clockButton(), Qt::LeftButton);
  // The time comes from the fixture's clock, which this test never sets, so the text relies on
  // that clock starting at 10:00.
  ASSERT_EVENTUALLY_EQ(pad->messageText(), QStringLiteral("Ravi clocked in at 10:00 AM"));
  EXPECT_FALSE(pad->showsError()) << "shown in the success colour";
  EXPECT_EQ(pad->digits(), QString());
  EXPECT_EQ(gate->pad(), pad) << "clocking signs nobody in";
  EXPECT_EQ(await(fixture.db()->select(fixture.db()->staffAttendance()).get()).size(), 1u);

  // The same PIN as for clocking in, but submitted with Return, which signs the member in. The
  // button used decides what a PIN does.
  type(pad, "1111");
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY(!gate->covered());
  ASSERT_EVENTUALLY_EQ(fixture.container.read(staffRoleProvider), StaffRole::cashier);

  signOutStaff(fixture.container);
  // Checked without waiting, so the gate must lock within the sign-out call. The pad is fetched
  // from the gate again because the earlier pointer belongs to the pad from before signing in.
  ASSERT_TRUE(gate->pad()) << "signing out locks again";
  EXPECT_EQ(gate->pad()->digits(), QString());
  EXPECT_EQ(gate->pad()->messageText(), QString()) << "with a fresh pad";
}

// Three wrong PINs in a row start a 5-second wait, during which even a correct PIN is refused. The
// wait runs on the fake clock, so it ends only when the test advances the time.
TEST_F(LockGateTest, WrongPinsOnThePadAreThrottled) {
  fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  turnLoginOn();
  StaffLockGate* gate = showGate();
  ASSERT_EVENTUALLY(gate->pad());
  StaffPinPad* pad = gate->pad();
  for (const char* wrong : {"0000", "1111", "2222"}) {
    type(pad, wrong);
    QTest::mouseClick(pad->submitKey(), Qt::LeftButton);
    // Let the check finish and the digits clear before the next PIN, or its digits would be added
    // to the old ones.
    ASSERT_EVENTUALLY(!pad->busy() && pad->digits().isEmpty());
  }
  EXPECT_EQ(pad->messageText(), QStringLiteral("Too many wrong PINs. Try again in 5 s."));
  type(pad, "4821");
  QTest::mouseClick(pad->submitKey(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!pad->busy() && pad->digits().isEmpty());
  EXPECT_TRUE(gate->covered()) << "not even the right PIN while it waits";
  // Exactly 5 seconds is enough, which also shows that the right PIN tried during the wait did not
  // lengthen it.
  fixture.clock->advance(std::chrono::seconds(5));
  type(pad, "4821");
  QTest::mouseClick(pad->submitKey(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!gate->covered());
}

}  // namespace
}  // namespace morvado
