// The register's reaction to the waiter service on any screen: one approval
// question per newly paired phone, and a snack bar per waiter order.
#include "core/database/generated/staff_users_table.h"
#include "core/widgets/app_snack_bar.h"
#include "features/kitchen/data/kot_tickets.h"
#include "features/staff/presentation/manager_pin_dialog.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"
#include "features/waiter/data/waiter_api.h"
#include "features/waiter/presentation/waiter_approval_dialog.h"
#include "features/waiter/presentation/waiter_server_watcher.h"
#include "waiter/waiter_fixture.h"

#include <QLabel>

#include <algorithm>
#include <chrono>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Each test acts on the service through inherited helpers such as post(), pair() and server(),
// then looks only at what turned up below shell: approval dialogs through questions(), the current
// message through snackBar(). The watcher is what links the two sides, so no test calls it
// directly.
class WaiterWatcher : public WaiterTest {
 protected:
  // The messenger and the watcher are set up before start(), so both are in place when a test
  // makes its first request. The messenger gets the fixture's clock, which is why clock->advance()
  // can end a message without real waiting.
  void SetUp() override {
    shell.resize(1200, 800);
    shell.show();
    SnackBarMessenger::install(&shell, clock);
    startWaiterServerWatcher(*container, &shell);
    start();
  }
  // Searches the whole tree below shell and keeps visible dialogs only, so one that is closed but
  // not yet deleted does not count as an open question.
  std::vector<WaiterApprovalDialog*> questions() const {
    std::vector<WaiterApprovalDialog*> open;
    for (WaiterApprovalDialog* dialog : shell.findChildren<WaiterApprovalDialog*>()) {
      if (dialog->isVisible()) open.push_back(dialog);
    }
    return open;
  }
  // Null means either that no messenger is installed or that no message is showing; the tests read
  // both as "nothing shown".
  SnackBar* snackBar() const { return scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr; }

  QWidget shell;
};

TEST_F(WaiterWatcher, NewPhonesWaitInOneQuestionThatSaysHowManyAndTheAnswersAct) {
  // The returned token identifies the phone in later requests, so the end of the test can check
  // each phone's access separately.
  const QString first = pair(QStringLiteral("First phone"));
  ASSERT_EVENTUALLY(questions().size() == 1u);
  WaiterApprovalDialog* question = questions()[0];
  EXPECT_EQ(question->title(), QStringLiteral("New phone wants to connect"));
  EXPECT_TRUE(question->findChild<QLabel*>(QStringLiteral("waiterApprovalText"))->text().startsWith(
      QStringLiteral("Allow it only if it is your waiter's phone.")));
  const QString second = pair(QStringLiteral("Second phone"));
  const QString third = pair(QStringLiteral("Third phone"));
  // The pointer taken after the first pairing is read again here, which shows that the open dialog
  // takes in later phones instead of being replaced.
  ASSERT_EVENTUALLY(question->waiting().size() == 3u);
  EXPECT_EQ(questions().size(), 1u) << "one question however many pair";
  EXPECT_EQ(question->title(), QStringLiteral("3 phones want to connect"));
  EXPECT_EQ(question->rowText(0), QStringLiteral("First phone  (127.0.0.1)"));
  EXPECT_EQ(question->rowText(2), QStringLiteral("Third phone  (127.0.0.1)"));

  // Rows move up once answered: row 0 is the first phone here, and after it leaves, row 0 is the
  // second phone, which the next click denies. Waiting for the count to drop in between keeps that
  // click from hitting the wrong row.
  question->allowButton(0)->click();
  ASSERT_EVENTUALLY(question->waiting().size() == 2u);
  question->denyButton(0)->click();
  ASSERT_EVENTUALLY(question->waiting().size() == 1u);
  EXPECT_EQ(question->title(), QStringLiteral("New phone wants to connect"));
  // Only the third phone still waits, and it is last in the device list. Approving it through the
  // server, not the dialog, checks that the question also follows answers given elsewhere.
  await(server()->approve(state().devices.back().tokenHash));  // on the devices screen meanwhile
  ASSERT_EVENTUALLY(questions().empty()) << "nothing waits: the question goes";
  // Three paired and one was denied, so a denied phone leaves the list altogether; its token then
  // gets 401 while the other two are served.
  ASSERT_EQ(state().devices.size(), 2u);
  EXPECT_EQ(get("/api/menu", first).status, 200);
  EXPECT_EQ(get("/api/status", second).status, 401);
  EXPECT_EQ(get("/api/menu", third).status, 200);
}

// Twenty phones pairing in a second: one question, and only as many as the limits let pair.
TEST_F(WaiterWatcher, APairingFloodGivesOneQuestionAndThePairingsAreCapped) {
  std::vector<int> statuses;
  for (int phone = 0; phone < 21; ++phone) {
    const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + phone));
    statuses.push_back(post("/api/pair", {{"code", state().pairingCode.toStdString()}, {"device", "Flood"}}, {}, from).status);
  }
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 5) << "five phones a code in five minutes";
  EXPECT_EQ(post("/api/pair", {{"code", state().pairingCode.toStdString()}}).body,
            R"({"error":"Too many phones paired with this code. Wait 5 minutes or ask for a new code."})");
  ASSERT_EVENTUALLY(!questions().empty());
  // Gives a second dialog that might still be queued the chance to appear before the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0]->title(), QStringLiteral("5 phones want to connect"));

  // A new code pairs again, up to the phones that may wait at once.
  for (int round = 0; round < 3; ++round) {
    // A fresh code starts a new count of five. With the five already waiting, three rounds offer
    // up to 20 phones, so the cap on waiting phones is what decides the final number.
    await(server()->regenerateCode());
    for (int phone = 0; phone < 5; ++phone) {
      const QHostAddress from(QStringLiteral("127.0.1.%1").arg(2 + round * 5 + phone));
      post("/api/pair", {{"code", state().pairingCode.toStdString()}, {"device", "Flood"}}, {}, from);
    }
  }
  EXPECT_EQ(state().devices.size(), static_cast<std::size_t>(WaiterApi::kWaitingDevices));
  EXPECT_EQ(post("/api/pair", {{"code", state().pairingCode.toStdString()}}).body,
            R"({"error":"Too many phones are waiting for the counter. Try again once it has answered them."})");
  ASSERT_EVENTUALLY(questions()[0]->waiting().size() == static_cast<std::size_t>(WaiterApi::kWaitingDevices));
  EXPECT_EQ(questions().size(), 1u);
}

// One address pairing phone after phone with the right code takes only its share, whatever the code.
TEST_F(WaiterWatcher, OneAddressPairsOnlyAFewPhonesEvenWithTheRightCode) {
  const QHostAddress from(QStringLiteral("127.0.0.9"));
  // Reads the pairing code at every call, so the attempt after regenerateCode() sends the new code
  // and its 429 can only come from the address limit.
  const auto pairFrom = [&](const QHostAddress& address) {
    return post("/api/pair", {{"code", state().pairingCode.toStdString()}, {"device", "Phone"}}, {}, address);
  };
  for (int phone = 0; phone < WaiterApi::kPairingsPerAddress; ++phone) EXPECT_EQ(pairFrom(from).status, 200) << phone;
  const HttpAnswer refused = pairFrom(from);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, R"({"error":"Too many phones paired from this address. Wait 5 minutes."})");
  await(server()->regenerateCode());
  EXPECT_EQ(pairFrom(from).status, 429) << "a new code is no new share";
  EXPECT_EQ(pairFrom(QHostAddress(QStringLiteral("127.0.0.10"))).status, 200) << "other addresses still pair";
  clock->advance(5min);
  EXPECT_EQ(pairFrom(from).status, 200);
  ASSERT_EVENTUALLY(!questions().empty() && questions()[0]->waiting().size() == 5u);
}

TEST_F(WaiterWatcher, WhileAStaffPinIsNeededOnlyAManagerAllowsAPhone) {
  // Both settings matter: staff login is on, and the person at the register may not manage, so
  // Allow has to ask for a manager first.
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  container->notifier(canManageProvider)->set(false);
  pair(QStringLiteral("Phone"));
  ASSERT_EVENTUALLY(questions().size() == 1u);
  questions()[0]->allowButton(0)->click();
  ASSERT_EVENTUALLY(shell.findChild<ManagerPinDialog*>() != nullptr);
  shell.findChild<ManagerPinDialog*>()->reject();
  // Runs whatever the rejected PIN dialog left queued, so a wrongly granted approval would show in
  // the checks below.
  QCoreApplication::processEvents();
  EXPECT_FALSE(state().devices[0].approved) << "no manager, no phone";
  EXPECT_EQ(questions().size(), 1u) << "the question stays until it is answered";
}

TEST_F(WaiterWatcher, EachOrderIsReportedOnceInTheSnackBar) {
  // The order is recorded on the server directly, without a request, and the message is expected
  // at once, with no event loop in between.
  server()->recordOrder({.table = QStringLiteral("Table 4"), .waiter = QStringLiteral("Ravi"), .itemCount = 3,
                         .kot = KotOutcome::off});
  ASSERT_NE(snackBar(), nullptr);
  EXPECT_EQ(snackBar()->message(), QStringLiteral("Table 4: 3 items from Ravi · KOT sent"));
  EXPECT_EQ(snackBar()->leadingIcon(), QStringLiteral("room_service"));
  EXPECT_EQ(snackBar()->width(), 440);
  clock->advance(4s);
  EXPECT_EQ(snackBar(), nullptr);

  // The fractional count checks the number's format: 2.5 keeps its decimal, while 3 above shows
  // none.
  server()->recordOrder({.table = QStringLiteral("Table 2"), .waiter = QStringLiteral("Ravi"), .itemCount = 2.5,
                         .kot = KotOutcome::failed});
  ASSERT_NE(snackBar(), nullptr);
  EXPECT_EQ(snackBar()->message(),
            QStringLiteral("Table 2: 2.5 items from Ravi. KOT not printed — printer offline"));
  EXPECT_EQ(snackBar()->background(), QColor(0xE5, 0x3E, 0x3E));
  EXPECT_EQ(snackBar()->leadingIcon(), QStringLiteral("print_disabled"));
  // Clears the failure message so that the next check cannot pass on a leftover one.
  scaffoldMessengerKey()->hideCurrent();

  // A KOT the printer did not confirm: the counter answers it, as for a KOT of its own.
  const DrawnKot drawn = await(storePrintingKot(
      db(), KotTicketsCompanion::insert(0, QStringLiteral("[]"), {.tableId = QStringLiteral("t1")}), clock->now()));
  // The ticket must exist in the database and be marked unconfirmed before the order is reported,
  // because "Mark as sent" changes that stored row, found by drawn.id.
  await(markKotUnconfirmed(db(), drawn.id));
  server()->recordOrder({.table = QStringLiteral("Table 1"), .waiter = QStringLiteral("Ravi"), .itemCount = 2,
                         .kot = KotOutcome::unconfirmed, .kotError = QStringLiteral("no status answer"),
                         .unconfirmedKot = UnconfirmedKot{.ticketId = drawn.id, .kotNo = drawn.kotNo}});
  ASSERT_NE(snackBar(), nullptr);
  EXPECT_EQ(snackBar()->message(), QStringLiteral("Table 1: 2 items from Ravi. KOT #1 not confirmed — no status answer"));
  EXPECT_EQ(snackBar()->actionLabels(), QStringList({"Retry", "Mark as sent"}));
  // Far beyond the four seconds after which the first message had gone.
  clock->advance(60s);
  ASSERT_NE(snackBar(), nullptr) << "it waits for a person to answer it";
  EXPECT_TRUE(snackBar()->triggerAction(QStringLiteral("Mark as sent")));
  ASSERT_EVENTUALLY_EQ(await(kotTicketById(*db(), drawn.id))->status, kKotOpen);
  scaffoldMessengerKey()->hideCurrent();

  const QString token = pairApproved();
  get("/api/status", token);
  // The request above updates when the device was seen, but the state shows it only at this
  // interval. That changes the state without a new order, which must not bring up a message.
  clock->advance(WaiterServerNotifier::kSeenShownEvery);
  QCoreApplication::processEvents();
  EXPECT_TRUE(state().devices.back().lastSeen) << "the time it was seen is in the state";
  EXPECT_EQ(snackBar(), nullptr) << "a device seen again is no order";
}

}  // namespace
}  // namespace morvado::testing
