/*
 * Drives the kitchen's list of open tickets from two sides: through the kitchen service, and
 * through the screen where the cooks press buttons. Tickets are written straight into the database
 * table instead of being sent, so a test can pick their age, table, bill status and kitchen status
 * freely. The container and the snack bars share one fake clock, which makes ages and time limits
 * exact without waiting. Service calls run to completion at once, while a watch or the screen
 * catches up later through the event loop and has to be waited for.
 */
#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/json_text.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/kitchen_service.h"
#include "features/kitchen/presentation/filter_chip.h"
#include "features/kitchen/presentation/kitchen_screen.h"
#include "features/kitchen/presentation/kitchen_ticket_card.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

class KitchenDisplayTest : public ::testing::Test {
 protected:
  // The messenger is installed on the host window before the test body runs, since shownMessage()
  // reads the bar through it. The clock pointer goes to both the container and the messenger, so a
  // single advance() moves time for both.
  KitchenDisplayTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    SnackBarMessenger::install(host.get(), clock);
    host->resize(1100, 760);
    host->show();
  }
  // The host goes first: a screen made by a test is its child and was given a reference to the
  // container, so it must be gone before the container is. Pending events are processed in
  // between, while the container is still there.
  ~KitchenDisplayTest() override {
    host.reset();
    QApplication::processEvents();
    container.reset();
  }
  // The defaults make a ticket one minute old that counts as open, so a test names just what sets
  // its own ticket apart.
  struct Ticket {
    std::vector<std::pair<QString, double>> lines;
    std::optional<QString> table = QStringLiteral("Table 1");
    qint64 ageSeconds = 60;
    QString kitchenStatus = QStringLiteral("new");
    QString status = QStringLiteral("open");
    bool addOn = false;
  };
  // Inserts the row directly and returns its id. A negative quantity stands for items taken off
  // the order. The age is counted back from the clock at the moment of the call, so a test that
  // needs a fixed creation time sets the clock before it adds.
  std::int64_t add(const Ticket& ticket) {
    std::vector<CartItem> lines;
    for (const auto& [name, qty] : ticket.lines)
      lines.push_back({.item = customCartItem(-1, name, 10), .quantity = qty});
    // The number is static and keeps rising from test to test in one process, so expectations read
    // kotNo from the row instead of assuming 1.
    static std::int64_t kotNo = 0;
    KotTicketsCompanion row = KotTicketsCompanion::insert(++kotNo, HeldCartCodec::encode(lines));
    row.tableLabel = ticket.table;
    row.isAddOn = ticket.addOn;
    row.createdAt = clock->now().addSecs(-ticket.ageSeconds);
    row.kitchenStatus = ticket.kitchenStatus;
    row.status = ticket.status;
    auto db = container->read(appDatabaseProvider);
    return runTaskToCompletion(db->insert(db->kotTickets(), std::move(row)));
  }
  std::shared_ptr<KitchenService> kitchen() { return container->read(kitchenServiceProvider); }
  std::vector<std::int64_t> openIds() {
    std::vector<std::int64_t> ids;
    for (const KitchenTicket& ticket : runTaskToCompletion(kitchen()->open())) ids.push_back(ticket.row().id);
    return ids;
  }
  static QString shownMessage() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

// The window is 64,800 s with its edge included: a ticket of exactly that age is listed and one a
// second older is not. Being served or still printing hides a ticket, but a billed or cancelled
// order stays until the kitchen has dealt with it.
TEST_F(KitchenDisplayTest, ShowsTheUnservedTicketsOfTheLast18HoursWhateverTheirBill) {
  const qint64 window = 18 * 60 * 60;
  add({.lines = {{"Old", 1}}, .ageSeconds = window + 1});
  const std::int64_t edge = add({.lines = {{"Edge", 1}}, .ageSeconds = window});
  add({.lines = {{"Served", 1}}, .kitchenStatus = QStringLiteral("served")});
  const std::int64_t billed = add({.lines = {{"Billed", 1}}, .status = QStringLiteral("billed")});
  const std::int64_t cancelled = add({.lines = {{"Cancelled", 1}}, .status = QStringLiteral("cancelled")});
  add({.lines = {{"Printing", 1}}, .status = QStringLiteral("printing")});
  const std::int64_t odd = add({.lines = {{"Odd", 1}}, .kitchenStatus = QStringLiteral("plating")});
  EXPECT_EQ(openIds(), (std::vector<std::int64_t>{edge, billed, cancelled, odd}));
  // The last ticket was stored with the kitchen status "plating", which the app does not know. It
  // is read as new, so the cooks still see it.
  EXPECT_EQ(runTaskToCompletion(kitchen()->open()).back().status(), KitchenStatus::newTicket);

  // A running watch keeps the window of its start.
  std::vector<KitchenTicket> watched;
  // The watch fixes its cut-off when it starts. Ten seconds later the edge ticket is 64,810 s old
  // and a fresh read drops it, leaving three, but the watch keeps it. Serving the odd ticket makes
  // the watch report again: four less one is three, with the edge ticket still in front.
  const Subscription live = kitchen()->watchOpen().listen([&](const std::vector<KitchenTicket>& t) { watched = t; });
  ASSERT_EVENTUALLY_EQ(watched.size(), 4u);
  clock->advance(10s);
  EXPECT_EQ(openIds().size(), 3u) << "a fresh read counts back from now";
  runTaskToCompletion(kitchen()->setStatus(odd, KitchenStatus::served));
  ASSERT_EVENTUALLY_EQ(watched.size(), 3u);
  EXPECT_EQ(watched.front().row().id, edge);
}

TEST_F(KitchenDisplayTest, TicketsGoToTheKitchenPagesAsJsonInAFixedKeyOrder) {
  clock->setNow(QDateTime(QDate(2025, 3, 1), QTime(13, 45, 7), QTimeZone::utc()));
  const std::int64_t counter = add({.lines = {{"Masala Dosa", 2}}, .table = std::nullopt, .ageSeconds = 0});
  // The negative Lassi line is what sets "cancellation", and its quantity goes out as 1.5 without
  // the sign. "orderCancelled" comes separately from the bill status, so a page can tell removed
  // items from a whole order called off.
  const std::int64_t cancellation =
      add({.lines = {{"Tea", 1}, {"Lassi", -1.5}}, .ageSeconds = 0, .status = QStringLiteral("cancelled"), .addOn = true});
  const std::vector<KitchenTicket> tickets = runTaskToCompletion(kitchen()->open());
  ASSERT_EQ(tickets.size(), 2u);
  // The text is compared whole, so a changed key order or a quantity written as 2 instead of 2.0
  // fails the test.
  EXPECT_EQ(jsonText(tickets[0].toJson()),
            QStringLiteral(R"({"id":%1,"kotNo":%2,"table":null,"createdAt":"2025-03-01T13:45:07.000Z","staff":null,)"
                           R"("isAddOn":false,"kitchenStatus":"new","cancellation":false,"orderCancelled":false,)"
                           R"("lines":[{"name":"Masala Dosa","qty":2.0}]})")
                .arg(counter)
                .arg(tickets[0].row().kotNo));
  EXPECT_EQ(jsonText(tickets[1].toJson()),
            QStringLiteral(R"({"id":%1,"kotNo":%2,"table":"Table 1","createdAt":"2025-03-01T13:45:07.000Z",)"
                           R"("staff":null,"isAddOn":true,"kitchenStatus":"new","cancellation":true,)"
                           R"("orderCancelled":true,"lines":[{"name":"Tea","qty":1.0},{"name":"Lassi","qty":1.5}]})")
                .arg(cancellation)
                .arg(tickets[1].row().kotNo));
}

TEST_F(KitchenDisplayTest, RecallBringsBackTheTicketServedLast) {
  // With nothing served there is nothing to recall, and the answer is false, not an error.
  EXPECT_FALSE(runTaskToCompletion(kitchen()->recallLast()));
  const std::int64_t first = add({.lines = {{"A", 1}}});
  const std::int64_t second = add({.lines = {{"B", 1}}});
  runTaskToCompletion(kitchen()->setStatus(second, KitchenStatus::served));
  // The ticket added first is served last, 30 s after the other. Recall therefore has to go by the
  // time of serving; going by the highest id would bring back the wrong one.
  clock->advance(30s);
  runTaskToCompletion(kitchen()->setStatus(first, KitchenStatus::served));
  // An id with no ticket changes nothing and gives 0.
  EXPECT_EQ(runTaskToCompletion(kitchen()->setStatus(999, KitchenStatus::ready)), 0);
  EXPECT_TRUE(runTaskToCompletion(kitchen()->recallLast()));
  const std::vector<KitchenTicket> open = runTaskToCompletion(kitchen()->open());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].row().id, first);
  // A recalled ticket returns as ready, not as new, so it does not start over in the kitchen.
  EXPECT_EQ(open[0].status(), KitchenStatus::ready);
}

TEST_F(KitchenDisplayTest, TheCooksMoveTicketsOnByTheirButtonsAndSeeWhatIsLateOrCancelled) {
  // The four tickets differ in what decides lateness: 2 minutes old, 20 minutes and preparing, 20
  // minutes but ready, and 30 minutes with items removed.
  const std::int64_t fresh = add({.lines = {{"Masala Dosa", 2}, {"Tea", 0.5}}, .ageSeconds = 120});
  const std::int64_t late =
      add({.lines = {{"Veg Biryani", 1}}, .ageSeconds = 20 * 60, .kitchenStatus = QStringLiteral("preparing")});
  const std::int64_t readyLong =
      add({.lines = {{"Lassi", 1}}, .ageSeconds = 20 * 60, .kitchenStatus = QStringLiteral("ready")});
  const std::int64_t removed = add({.lines = {{"Tea", -2}}, .ageSeconds = 30 * 60});
  auto* screen = new KitchenScreen(*container, [] {}, host.get());
  screen->resize(1100, 760);
  screen->show();
  // Looks the card up afresh at each call, because the screen's cards change as tickets move. It
  // gives nullptr once the ticket has left the screen, so the waits below test for that before
  // using the card.
  auto card = [&](std::int64_t id) -> KitchenTicketCard* {
    for (KitchenTicketCard* shown : screen->cards()) {
      if (shown->ticket().row().id == id) return shown;
    }
    return nullptr;
  };
  ASSERT_EVENTUALLY_EQ(screen->cards().size(), 4u);
  EXPECT_EQ(screen->filterChip(std::nullopt)->text(), QStringLiteral("All (4)"));
  // Both the fresh ticket and the one with removed items are stored as new, hence two.
  EXPECT_EQ(screen->filterChip(KitchenStatus::newTicket)->text(), QStringLiteral("New (2)"));
  EXPECT_TRUE(card(late)->showsLate());
  EXPECT_FALSE(card(readyLong)->showsLate()) << "a ready ticket is never late";
  EXPECT_FALSE(card(removed)->showsLate()) << "nor a cancelled one";
  EXPECT_EQ(card(removed)->findChild<QLabel*>(QStringLiteral("ticketBanner"))->text(),
            QStringLiteral("CANCELLED ITEMS — remove"));
  EXPECT_EQ(card(removed)->advanceButton()->text(), QStringLiteral("Got it"));
  EXPECT_FALSE(card(readyLong)->servedButton());
  EXPECT_TRUE(card(fresh)->metaText().endsWith(QStringLiteral(" · 2 min")));

  QTest::mouseClick(card(fresh)->advanceButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(card(fresh) && card(fresh)->ticket().status() == KitchenStatus::preparing);
  EXPECT_EQ(card(fresh)->advanceButton()->text(), QStringLiteral("Ready"));
  // A cancellation needs no cooking steps: one press of "Got it" takes it off the screen.
  QTest::mouseClick(card(removed)->advanceButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!card(removed));
  QTest::mouseClick(card(late)->servedButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(screen->cards().size(), 2u);

  // The two tickets left are preparing and ready, so the New filter shows an empty screen while
  // "All" still counts 2. Pressing the same chip again lifts the filter.
  QTest::mouseClick(screen->filterChip(KitchenStatus::newTicket), Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->showsEmpty());
  EXPECT_EQ(screen->filterChip(std::nullopt)->text(), QStringLiteral("All (2)"));
  QTest::mouseClick(screen->filterChip(KitchenStatus::newTicket), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(screen->cards().size(), 2u);

  QTest::mouseClick(screen->recallButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Last served ticket brought back"));
  ASSERT_EVENTUALLY_EQ(screen->cards().size(), 3u);
  // Minutes move on with the clock, not with a reload.
  clock->advance(30s);
  ASSERT_EVENTUALLY(card(fresh)->metaText().endsWith(QStringLiteral(" · 2 min")));
  // The ticket began 120 s old. At 150 s it still shows 2 min, since minutes are rounded down, and
  // at 210 s it shows 3.
  clock->advance(60s);
  ASSERT_EVENTUALLY(card(fresh)->metaText().endsWith(QStringLiteral(" · 3 min")));
}

}  // namespace
}  // namespace morvado::testing
