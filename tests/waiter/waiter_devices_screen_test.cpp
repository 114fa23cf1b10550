// The waiter devices page as the owner sees and uses it: what each state of the
// service shows, and the switches and buttons acting on the real service.
#include "core/widgets/app_snack_bar.h"
#include "features/settings/data/table_management_settings.h"
#include "features/waiter/data/waiter_settings.h"
#include "features/waiter/presentation/waiter_big_value.h"
#include "features/waiter/presentation/waiter_devices_screen.h"
#include "features/waiter/presentation/waiter_qr_tile.h"
#include "waiter/waiter_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

namespace morvado::testing {
namespace {

// A fixed present, so that ages and clock times on the page come out the same on every run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(19, 30));

// Every text the widget shows, visible ones only, in layout order.
QStringList shownTexts(const QWidget* root) {
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    // isVisibleTo leaves the state of the window itself out of the question. Only labels are read,
    // so the text of a button never appears in the list.
    if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

int buttonsIn(const QWidget* root, const QString& text) {
  int count = 0;
  // Counts by text alone, hidden buttons included.
  for (const QPushButton* button : root->findChildren<QPushButton*>()) count += button->text() == text ? 1 : 0;
  return count;
}

// `index` picks among buttons with the same text, counted from 0, and null comes back when there
// are too few of them.
QPushButton* buttonIn(const QWidget* root, const QString& text, int index = 0) {
  for (QPushButton* button : root->findChildren<QPushButton*>()) {
    // The text is compared first, so `index` goes down only on a match. With index 1 the first
    // match lowers it to 0 and the second one is returned.
    if (button->text() == text && index-- == 0) return button;
  }
  return nullptr;
}

// A service with nothing in its way: table management on, a printer connected and no error. Each
// test changes only what it is about, so a warning on the page comes from that change.
WaiterDevicesInputs running(QStringList addresses) {
  return {.server = {.enabled = true, .running = true, .addresses = std::move(addresses), .pairingCode = "482913"},
          .port = 8737, .tableManagement = true, .printerConnected = true, .printKot = true, .now = kNow};
}

class WaiterDevicesViewTest : public ::testing::Test {
 protected:
  // The view is shown before it gets any inputs, as a page that is already open when the state
  // changes.
  WaiterDevicesViewTest() {
    view.resize(720, 1400);
    view.show();
  }
  // Rows made for a shown page show at the next turn of the event loop.
  void present(const WaiterDevicesInputs& inputs) {
    view.present(inputs);
    QCoreApplication::processEvents();
  }

  WaiterDevicesView view;
};

TEST_F(WaiterDevicesViewTest, SwitchedOffOnlyTheServiceCardShows) {
  // Everything but the switch and the error stays at its default, so there are no addresses and no
  // devices.
  present({.server = {.enabled = false, .error = QStringLiteral("Port 8737 is busy. Close any other copy of Morvado and try again.")}});
  EXPECT_FALSE(view.serviceSwitch()->isChecked());
  EXPECT_FALSE(view.connectCard()->isVisibleTo(&view));
  EXPECT_FALSE(view.pairedCard()->isVisibleTo(&view));
  EXPECT_TRUE(view.tryAgainButton()->isVisibleTo(&view)) << "a failure shows even while off";
}

// One view goes through the cases in turn, so each also checks that the texts and the error of the
// case before it are gone.
TEST_F(WaiterDevicesViewTest, WhatTheConnectCardShowsFollowsTheService) {
  struct Case {
    const char* what;
    WaiterDevicesInputs inputs;
    const char* address;
    const char* also;
    const char* noCamera;
    bool codes;
  };
  // Both this and the next case have no address. What tells "Starting…" from "No Wi-Fi network" is
  // whether the service runs.
  WaiterDevicesInputs busy = running({});
  busy.server.running = false;
  busy.server.error = QStringLiteral("Port 8737 is busy. Close any other copy of Morvado and try again.");
  // The first address is the one shown large and put into the link; the others follow in the
  // "Also:" note. The codes to scan need an address, so only the last row shows them.
  const Case cases[] = {
      {"busy port", busy, "Starting…", "", "the address below", false},
      {"no network", running({}), "No Wi-Fi network", "", "the address below", false},
      {"two networks", running({"192.168.1.20", "10.0.0.4"}), "192.168.1.20", "Also: 10.0.0.4", "http://192.168.1.20:8737",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    present(c.inputs);
    EXPECT_EQ(view.addressValue()->value(), QString::fromUtf8(c.address));
    EXPECT_EQ(view.addressValue()->note(), QString::fromUtf8(c.also));
    EXPECT_EQ(view.noCameraLabel()->text(),
              QStringLiteral("No camera? Open %1 in the phone browser (or the app) and enter the pairing code.")
                  .arg(QString::fromUtf8(c.noCamera)));
    EXPECT_EQ(view.qrRow()->isVisibleTo(&view), c.codes);
    EXPECT_EQ(view.errorLabel()->isVisibleTo(&view), c.inputs.server.error.has_value());
    EXPECT_EQ(view.codeValue()->value(), QStringLiteral("482913"));
  }
  // Reads what the last case left on the page, so the row with two networks has to stay last. Both
  // links carry the pairing code, and only the path differs.
  EXPECT_EQ(view.waiterQr()->text(), QStringLiteral("http://192.168.1.20:8737/?code=482913"));
  EXPECT_EQ(view.kitchenQr()->text(), QStringLiteral("http://192.168.1.20:8737/kitchen?code=482913"));
  view.codeValue()->copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("482913"));
}

// A missing printer is in the way only while kitchen tickets are to be printed: the second case
// warns, and the third, with printing off, does not.
TEST_F(WaiterDevicesViewTest, WarningsShowOnlyWhatStandsInTheWay) {
  struct Case {
    bool tables;
    bool printer;
    bool printKot;
    bool tableWarning;
    bool printerWarning;
  };
  for (const Case& c : {Case{false, true, true, true, false}, Case{true, false, true, false, true},
                        Case{true, false, false, false, false}}) {
    WaiterDevicesInputs inputs = running({"192.168.1.20"});
    inputs.tableManagement = c.tables;
    inputs.printerConnected = c.printer;
    inputs.printKot = c.printKot;
    present(inputs);
    EXPECT_EQ(view.tableWarning()->isVisibleTo(&view), c.tableWarning);
    EXPECT_EQ(view.printerWarning()->isVisibleTo(&view), c.printerWarning);
  }
}

TEST_F(WaiterDevicesViewTest, DevicesAreToldApartByApprovalAndLastSeen) {
  WaiterDevicesInputs inputs = running({"192.168.1.20"});
  // The four phones cover one state each: waiting for approval, online, seen too long ago, and
  // approved but never seen. The limit for online is two minutes, tested a millisecond to each
  // side: 119999 ms ago is online and 120000 ms ago is not.
  inputs.server.devices = {
      {.tokenHash = "w", .name = "Android phone (web)", .pairedAt = kNow.addSecs(-300), .ip = "192.168.1.31"},
      {.tokenHash = "a", .name = "iPhone (web)", .pairedAt = kNow.addDays(-2), .lastSeen = kNow.addMSecs(-119999),
       .waiter = "Ravi", .approved = true},
      {.tokenHash = "b", .name = "Tab", .pairedAt = kNow.addDays(-2), .lastSeen = kNow.addMSecs(-120000), .approved = true},
      {.tokenHash = "c", .name = "Kitchen display", .pairedAt = QDateTime(QDate(2026, 12, 3), QTime(9, 0)), .approved = true}};
  inputs.server.recent = {{.sequence = 1, .time = kNow, .table = "Table 4", .waiter = "Ravi", .itemCount = 2.5,
                           .kot = KotOutcome::failed}};
  present(inputs);
  const QStringList approval = shownTexts(view.approvalCard());
  EXPECT_TRUE(approval.contains(QStringLiteral("Android phone (web)")));
  // Asked 300 seconds before 19:30, so at 19:25. The expected text goes through QLocale too, so
  // that the test does not depend on how the machine's locale writes AM and PM.
  EXPECT_TRUE(approval.contains(QStringLiteral("192.168.1.31 · asked %1").arg(QLocale().toString(QTime(19, 25), "hh:mm AP"))));
  // Three of the four, as the waiting phone is not counted.
  EXPECT_EQ(view.pairedTitle()->text(), QStringLiteral("Paired phones (3)"));
  const QStringList paired = shownTexts(view.pairedCard());
  EXPECT_FALSE(paired.contains(QStringLiteral("Android phone (web)")));
  EXPECT_TRUE(paired.contains(QStringLiteral("Ravi · iPhone (web)")));
  EXPECT_TRUE(paired.contains(QStringLiteral("Online")));
  // 120000 ms before 19:30 is 19:28.
  EXPECT_TRUE(paired.contains(QStringLiteral("Last seen %1").arg(QLocale().toString(QTime(19, 28), "hh:mm AP"))));
  // Without a last-seen time the row falls back to the date of pairing.
  EXPECT_TRUE(paired.contains(QStringLiteral("Paired 3 Dec")));
  const QStringList recent = shownTexts(view.recentCard());
  EXPECT_TRUE(recent.contains(QStringLiteral("Table 4 · 2.5 items · Ravi")));
  EXPECT_TRUE(recent.contains(QStringLiteral("KOT not printed: ")));

  // Only the waiting phone is left, so the paired card says that it has none, while the recent
  // card disappears with its last entry.
  inputs.server.devices.resize(1);
  inputs.server.recent.clear();
  present(inputs);
  EXPECT_TRUE(shownTexts(view.pairedCard()).contains(QStringLiteral("No phones paired yet.")));
  EXPECT_FALSE(view.recentCard()->isVisibleTo(&view));
}

// Drawn again and again while phones poll, the page keeps its rows: only what a row shows follows.
TEST_F(WaiterDevicesViewTest, DrawnAgainThePageKeepsItsRowsAndOnlyTheirTextsFollow) {
  WaiterDevicesInputs inputs = running({"192.168.1.20"});
  for (int phone = 0; phone < 3; ++phone) {
    inputs.server.devices.push_back({.tokenHash = QString::number(phone), .name = QStringLiteral("Phone %1").arg(phone),
                                     .pairedAt = kNow.addDays(-1), .lastSeen = kNow, .approved = true});
  }
  inputs.server.recent = {{.sequence = 1, .time = kNow, .table = "Table 4", .waiter = "Ravi", .itemCount = 2}};
  present(inputs);
  // The widgets themselves are remembered, not their texts: equal pointers later on show that the
  // rows were kept. Each row holds one button, so three phones give three.
  const QList<QPushButton*> rowsBefore = view.pairedCard()->findChildren<QPushButton*>();
  const QList<QLabel*> recentBefore = view.recentCard()->findChildren<QLabel*>();
  ASSERT_EQ(rowsBefore.size(), 3);

  inputs.now = kNow.addSecs(60);  // seen a minute ago: still online
  // The newer order goes in front, which a page that filled its rows by position could only show
  // by rewriting the old one.
  inputs.server.recent.insert(inputs.server.recent.begin(),
                              {.sequence = 2, .time = kNow, .table = "Table 2", .waiter = "Ravi", .itemCount = 1});
  present(inputs);
  EXPECT_EQ(view.pairedCard()->findChildren<QPushButton*>(), rowsBefore) << "no row made again";
  // The card may gain labels for the new order, so the old ones are looked for one by one instead
  // of comparing the lists.
  for (QLabel* label : recentBefore) EXPECT_TRUE(view.recentCard()->findChildren<QLabel*>().contains(label));

  // Five minutes on, all three phones are past the two-minute limit, and one has a new waiter.
  // Both changes must appear in the rows that are already there.
  inputs.now = kNow.addSecs(300);
  inputs.server.devices[1].waiter = QStringLiteral("Meena");
  present(inputs);
  EXPECT_EQ(view.pairedCard()->findChildren<QPushButton*>(), rowsBefore);
  const QStringList paired = shownTexts(view.pairedCard());
  // All three were last seen at kNow, so the same text is expected three times.
  EXPECT_EQ(paired.count(QStringLiteral("Last seen %1").arg(QLocale().toString(kNow.time(), "hh:mm AP"))), 3);
  EXPECT_FALSE(paired.contains(QStringLiteral("Online")));
  EXPECT_TRUE(paired.contains(QStringLiteral("Meena · Phone 1")));
}

class WaiterDevicesScreenTest : public WaiterTest {
 protected:
  // start() is not called here: the first test turns the service on with the page's own switch,
  // and the other two do it through the server.
  void SetUp() override {
    host.resize(1200, 900);
    screen = new WaiterDevicesScreen(*container, &host);
    screen->resize(host.size());
    host.show();
  }
  // The screen works on the fixture's container, so it goes first. Deleting it also takes it out
  // of the host's children, so the host does not delete it a second time.
  void TearDown() override { delete screen; }

  QWidget host;
  WaiterDevicesScreen* screen = nullptr;
};

// The page draws a burst of changes once, a quarter of a second on.
#define ASSERT_SHOWN(condition)                                                                 \
  ASSERT_TRUE(waitUntil([&] {                                                                   \
    clock->advance(WaiterDevicesScreen::kRedrawEvery);                                         \
    return static_cast<bool>(condition);                                                        \
  })) << "never shown: " #condition

// Follows the owner through the page from off to off, each step resting on the one before. What a
// click does to the service is awaited on the state, and what the page then shows is awaited with
// the clock moved on, because the redraw waits for that clock.
TEST_F(WaiterDevicesScreenTest, TheSwitchStartsTheServiceAndTheButtonsActOnIt) {
  WaiterDevicesView* view = screen->view();
  EXPECT_FALSE(view->connectCard()->isVisibleTo(screen));
  view->serviceSwitch()->click();
  ASSERT_EVENTUALLY(state().running);
  ASSERT_SHOWN(view->connectCard()->isVisibleTo(screen));
  // Which address appears depends on the machine's network, so the test asks only that the text
  // for starting has gone.
  ASSERT_SHOWN(view->addressValue()->value() != QStringLiteral("Starting…"));
  EXPECT_TRUE(view->tableWarning()->isVisibleTo(screen));

  // Kept before the click, so that the wait can tell the new code from the old one.
  const QString code = view->codeValue()->value();
  view->newCodeButton()->click();
  ASSERT_SHOWN(view->codeValue()->value() != code);
  EXPECT_EQ(view->codeValue()->value(), state().pairingCode);

  buttonIn(view->tableWarning(), QStringLiteral("Turn on"))->click();
  ASSERT_EVENTUALLY(container->read(tableManagementVisibleProvider));
  ASSERT_SHOWN(!view->tableWarning()->isVisibleTo(screen));

  view->kotSwitch()->click();
  ASSERT_EVENTUALLY(!container->read(waiterPrintKotProvider));

  // The order counts: the first phone paired is devices[0] and has the first "Allow" button.
  const QString stays = pair(QStringLiteral("Ravi's phone"));
  const QString leaves = pair(QStringLiteral("Stranger"));
  ASSERT_SHOWN(view->approvalCard()->isVisibleTo(screen));
  buttonIn(view->approvalCard(), QStringLiteral("Allow"), 0)->click();
  ASSERT_EVENTUALLY(state().devices[0].approved);
  // Waits until the allowed phone's row has left the card. Before that, the first "Deny" would
  // still be that phone's button, and the click below would turn away the wrong one.
  ASSERT_SHOWN(buttonsIn(view->approvalCard(), QStringLiteral("Deny")) == 1);
  buttonIn(view->approvalCard(), QStringLiteral("Deny"), 0)->click();
  ASSERT_EVENTUALLY(state().devices.size() == 1u);
  EXPECT_EQ(get("/api/status", leaves).status, 401) << "a denied phone is told at its next request";
  // The phone that was allowed still gets through after the other was removed.
  EXPECT_EQ(get("/api/menu", stays).status, 200);
  ASSERT_SHOWN(view->pairedTitle()->text() == QStringLiteral("Paired phones (1)"));

  view->serviceSwitch()->click();
  ASSERT_EVENTUALLY(!state().enabled && !state().running);
  ASSERT_SHOWN(!view->connectCard()->isVisibleTo(screen));
}

// Waiters signing in on phone after phone: the page follows what the state says a few times a second, not per request.
TEST_F(WaiterDevicesScreenTest, ABurstOfRequestsRedrawsThePageAtMostFourTimesASecond) {
  await(server()->setEnabled(true));
  const QString phone = pairApproved(QStringLiteral("Ravi's phone"));
  // Finds the row by its ending, since the waiter's name in front of it is what changes. Until a
  // waiter is shown there it gives an empty text, which the loop below does not count.
  const auto shownWaiter = [&]() -> QString {
    for (const QString& text : shownTexts(screen->view()->pairedCard())) {
      if (text.endsWith(QStringLiteral(" · Ravi's phone"))) return text;
    }
    return {};
  };
  QStringList shown;
  for (int request = 0; request < 40; ++request) {  // one a 25 ms, a second in all
    ASSERT_EQ(post("/api/login", {{"name", "Waiter " + std::to_string(request)}}, phone).status, 200);
    // Time moves by hand, 25 ms a request, so 40 requests take exactly one second however slow the
    // machine is.
    clock->advance(std::chrono::milliseconds(25));
    QCoreApplication::processEvents();
    // Only a text that differs from the last one is added, so the list holds one entry for each
    // redraw that changed the row.
    if (const QString now = shownWaiter(); !now.isEmpty() && (shown.isEmpty() || shown.back() != now)) shown << now;
  }
  // Two at least, so that a page drawing only once the burst is over fails.
  EXPECT_GE(shown.size(), 2) << "the page follows";
  // One second holds four redraws a quarter of a second apart; a fifth is allowed for one at the
  // edge.
  EXPECT_LE(shown.size(), 5) << shown.join(QStringLiteral(", ")).toStdString();
  // The last sign-in of the burst must reach the page as well, even though no request follows to
  // bring it there.
  ASSERT_SHOWN(shownWaiter() == QStringLiteral("Waiter 39 · Ravi's phone"));
}

// Phones poll all day: their requests must not each change the state the open page redraws from.
TEST_F(WaiterDevicesScreenTest, RequestsOfPhonesChangeTheStateOnlyWhenTheirTimesAreShownEveryFewSeconds) {
  await(server()->setEnabled(true));
  const QString approved = pairApproved(QStringLiteral("Ravi's phone"));
  const QString waiting = pair(QStringLiteral("Stranger"));
  // Lets one full interval pass before counting, so that times noted during pairing do not count
  // as changes made by the polls.
  clock->advance(WaiterServerNotifier::kSeenShownEvery);
  int changes = 0;
  const Subscription counting = container->listen(waiterServerProvider, [&](const WaiterServerState&) { ++changes; });
  for (int poll = 0; poll < 40; ++poll) {
    ASSERT_EQ(get("/api/tables", approved).status, 200);
    // The waiting phone polls its status, which it may do before it is approved, so both kinds of
    // phone are covered.
    ASSERT_EQ(get("/api/status", waiting).status, 200);
  }
  EXPECT_EQ(changes, 0) << "80 requests";
  // The clock has stood still during the polls, so this is the time of the requests. Taken before
  // the clock moves on, it shows that lastSeen tells when a phone asked and not when the state was
  // changed.
  const QDateTime seen = clock->now();
  clock->advance(WaiterServerNotifier::kSeenShownEvery);
  EXPECT_EQ(changes, 1) << "both devices' times in one change";
  EXPECT_EQ(state().devices[0].lastSeen, seen);
  EXPECT_EQ(state().devices[1].lastSeen, seen);
  ASSERT_SHOWN(shownTexts(screen->view()->pairedCard()).contains(QStringLiteral("Online")));
}

}  // namespace
}  // namespace morvado::testing
