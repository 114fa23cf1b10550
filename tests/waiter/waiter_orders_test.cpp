// What phones read of the register (menu, tables) and what their orders do:
// lines from the current catalogue joining the table's session, one KOT of the
// new lines, refusals that change nothing, and an order id placed once.
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/database/generated/app_notifications_table.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "core/utils/json_text.h"
#include "features/waiter/data/waiter_order_service.h"
#include "features/waiter/data/waiter_settings.h"
#include "features/waiter/data/waiter_table_sessions.h"
#include "support/raw_printer_listener.h"
#include "waiter/waiter_fixture.h"

#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace morvado::testing {
namespace {

using Json = nlohmann::ordered_json;

// Gives the tests a running server, one approved phone and two items: Tea at 20 with a Ginger
// add-on of 5, and Coffee at 40 with 5 % tax. order() speaks as the phone whose token is in the
// member, while tickets(), session() and sessionLines() read the register's own data, so a test
// can compare what the phone was told with what was really stored.
class WaiterOrders : public WaiterTest {
 protected:
  void SetUp() override {
    start();
    // Pairing goes over HTTP, so the server has to be running by now.
    token = pairApproved(QStringLiteral("Ravi's phone"));
    // Tea is the first item of a fresh database and so creates "Main" as category 1, an id the
    // menu test expects literally.
    tea = addItem({.name = QStringLiteral("Tea"), .price = 20});
    ginger = addModifier(tea, QStringLiteral("Ginger"), 5);
    coffee = addItem({.name = QStringLiteral("Coffee"), .price = 40, .taxPercent = 5});
  }

  // Add-ons and note are left out of the JSON when empty. The quantity is passed on unchecked, so
  // that tests can send 0 or a negative one.
  static Json line(std::int64_t itemId, double qty, std::vector<std::int64_t> modifiers = {}, const char* note = "") {
    Json json{{"itemId", itemId}, {"qty", qty}};
    if (!modifiers.empty()) json["modifierIds"] = modifiers;
    if (*note) json["note"] = note;
    return json;
  }
  HttpAnswer order(const char* tableId, Json lines, const std::string& orderId = {}) {
    Json body{{"tableId", tableId}, {"lines", std::move(lines)}};
    // Without an id the key is missing altogether, and the order cannot be matched with an earlier
    // one.
    if (!orderId.empty()) body["orderId"] = orderId;
    return post("/api/orders", body, token);
  }
  // Sorted by id, so index 0 is the oldest ticket and a table's add-on tickets follow its first
  // one.
  std::vector<KotTicket> tickets() {
    return await(db()->select(db()->kotTickets()).orderBy({db()->kotTickets().id.asc()}).get());
  }
  std::optional<HeldBill> session(const QString& tableId) {
    return await(container->read(heldBillsRepositoryProvider)->sessionForTable(tableId));
  }
  // Shows a line as name, quantity and unit price. The price includes add-ons but no tax: two teas
  // at 20 with Ginger at 5 read "Tea (+Ginger) 2 @25". A table without a session gives an empty
  // list.
  QStringList sessionLines(const QString& tableId) {
    QStringList shown;
    if (const std::optional<HeldBill> row = session(tableId)) {
      for (const CartItem& held : HeldCartCodec::decode(row->itemsJson)) {
        shown << QStringLiteral("%1 %2 @%3").arg(held.item.name).arg(held.quantity).arg(held.item.price);
      }
    }
    return shown;
  }
  // Tickets are shown without prices; a line's note is part of the printed name, as in "Coffee -
  // extra hot 1".
  static QStringList ticketLines(const KotTicket& ticket) {
    QStringList shown;
    for (const CartItem& printed : HeldCartCodec::decode(ticket.itemsJson)) {
      shown << QStringLiteral("%1 %2").arg(printed.item.name).arg(printed.quantity);
    }
    return shown;
  }
  // Writes the merge straight into the stored table list and restarts on it. The approved phone is
  // kept in the folder too, so the token from SetUp() still works afterwards.
  void mergeInto(const QString& guest, const QString& host) {
    Json list = Json::array();
    for (DiningTable table : DiningTablesNotifier::defaultTables()) {
      if (table.id == guest) table.mergedInto = host;
      list.push_back(table.toJson());
    }
    restartWith({{"dining_tables_v1", jsonText(list).toStdString()}});
    start();
  }

  QString token;
  std::int64_t tea = 0;
  std::int64_t ginger = 0;
  std::int64_t coffee = 0;
};

TEST_F(WaiterOrders, TheMenuListsActiveItemsWithTheirAddOnsAndOnlyCategoriesInUse) {
  const std::int64_t drinks = addCategory(QStringLiteral("Drinks"));
  addCategory(QStringLiteral("Empty"));
  const std::int64_t hidden = addCategory(QStringLiteral("Hidden"), false);
  // Sort order -1 puts Lassi ahead of the items left at 0, which follow by name: Coffee, Secret,
  // Tea.
  addItem({.name = QStringLiteral("Lassi"), .price = 30, .unlimited = false, .stock = 0, .categoryId = drinks,
           .sortOrder = -1});
  // An item stays on the menu when its category is inactive; the category alone is missing from
  // the list.
  addItem({.name = QStringLiteral("Secret"), .price = 10, .categoryId = hidden});
  addItem({.name = QStringLiteral("Gone"), .price = 10, .active = false});
  addModifier(tea, QStringLiteral("Honey"), 8, false);
  addModifier(coffee, QStringLiteral("Oat milk"), 0);

  const Json menu = get("/api/menu", token).json();
  std::vector<std::string> keys;
  // The JSON type keeps keys in the order they were sent, so the comparison pins their order as
  // well as their names.
  for (const auto& [key, value] : menu.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "protocol", "shop", "port", "requiresPin", "currency", "categories",
                                             "items", "tables"}));
  // Main has id 1 from SetUp() and still comes after Drinks. Empty has no items and Hidden is
  // inactive, so neither is listed.
  EXPECT_EQ(jsonText(menu["categories"]).toStdString(),
            R"([{"id":)" + std::to_string(drinks) + R"(,"name":"Drinks"},{"id":1,"name":"Main"}])");
  std::vector<std::string> names;
  for (const Json& item : menu["items"]) names.push_back(item["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Lassi", "Coffee", "Secret", "Tea"}));
  EXPECT_EQ(menu["items"][0]["available"], false) << "limited stock at 0 is listed, not orderable";
  // The whole text is compared, so the inactive Honey add-on or an extra key would make this fail.
  EXPECT_EQ(jsonText(menu["items"][3]).toStdString(),
            R"({"id":)" + std::to_string(tea) + R"(,"name":"Tea","price":20.0,"categoryId":1,"available":true,)"
            R"("modifiers":[{"id":)" + std::to_string(ginger) + R"(,"name":"Ginger","extraPrice":5.0}]})");
  // While prices exclude tax the key is absent, not false.
  EXPECT_FALSE(menu["items"][1].contains("taxIncl"));
  EXPECT_EQ(menu["tables"].size(), 6u);

  // The shop-wide setting marks the items although none of them was added with its own
  // price-includes-tax flag.
  restartWith({{"shop_prices_include_tax", true}});
  start();
  const Json inclusive = get("/api/menu", token).json();
  for (const Json& item : inclusive["items"]) EXPECT_EQ(item["taxIncl"], true) << item["name"];
}

TEST_F(WaiterOrders, AnOrderJoinsTheSessionAndTheKitchenGetsOnlyItsNewLines) {
  // No add-on has id 99. It is dropped from the line and the order still goes through.
  const HttpAnswer first = order("t2", Json::array({line(tea, 2, {ginger, 99}), line(coffee, 1, {}, "extra hot")}));
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  // Tea is 2 x (20 + 5) = 50 and Coffee 40 plus 5 % = 42, which makes 92 for 3 pieces. The reply
  // carries totals with tax, unlike the unit prices kept in the session.
  EXPECT_EQ(jsonText(first.json()).toStdString(),
            R"x({"ok":true,"kot":"printed","table":{"id":"t2","name":"Table 2","occupied":true,"itemCount":3.0,)x"
            R"x("total":92.0,"lines":[{"name":"Tea (+Ginger)","qty":2.0,"total":50.0},)x"
            R"x({"name":"Coffee","qty":1.0,"total":42.0}]}})x");
  EXPECT_EQ(sessionLines(QStringLiteral("t2")), QStringList({"Tea (+Ginger) 2 @25", "Coffee 1 @40"}))
      << "the note is for the kitchen, not the bill";
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(ticketLines(tickets()[0]), QStringList({"Tea (+Ginger) 2", "Coffee - extra hot 1"}));
  EXPECT_FALSE(tickets()[0].isAddOn);
  EXPECT_EQ(tickets()[0].staffName, QStringLiteral("Ravi's phone")) << "nobody signed in: the device's name";
  EXPECT_EQ(tickets()[0].tableLabel, QStringLiteral("Table 2"));

  // Tea with Ginger matches a line already on the table and raises it from 2 to 3. Plain Tea has
  // other add-ons, so it becomes a line of its own.
  ASSERT_EQ(order("t2", Json::array({line(tea, 1, {ginger}), line(tea, 1)})).status, 200);
  EXPECT_EQ(sessionLines(QStringLiteral("t2")), QStringList({"Tea (+Ginger) 3 @25", "Coffee 1 @40", "Tea 1 @20"}));
  ASSERT_EQ(tickets().size(), 2u);
  EXPECT_TRUE(tickets()[1].isAddOn);
  // The ticket shows 1 for Tea with Ginger, the difference between 3 now and 2 already sent, not
  // the line's new total.
  EXPECT_EQ(ticketLines(tickets()[1]), QStringList({"Tea (+Ginger) 1", "Tea 1"}));
  // What the session remembers as sent is the whole table after this KOT, not just the lines of
  // the last ticket.
  const std::vector<CartItem> sent = HeldCartCodec::decode(*session(QStringLiteral("t2"))->lastKotItemsJson);
  EXPECT_EQ(sent.size(), 3u) << "the kitchen has everything";
  EXPECT_TRUE(container->read(diningTablesProvider)[1].occupied);
  ASSERT_EQ(state().recent.size(), 2u);
  // The newest order comes first: 2 pieces here are the second order's, while the first had 3.
  EXPECT_EQ(state().recent[0].table, QStringLiteral("Table 2"));
  EXPECT_EQ(state().recent[0].itemCount, 2.0);

  // The list counts the table as a whole: 3 + 1 + 1 = 5 pieces, and 3 x 25 + 42 + 20 = 137. Unlike
  // the reply to an order, it leaves out the lines.
  const Json table = get("/api/tables", token).json()["tables"][1];
  EXPECT_EQ(jsonText(table).toStdString(),
            R"({"id":"t2","name":"Table 2","occupied":true,"itemCount":5.0,"total":137.0})");
}

TEST_F(WaiterOrders, RefusedOrdersChangeNothing) {
  const std::int64_t gone = addItem({.name = QStringLiteral("Gone"), .price = 10, .active = false});
  // One bad line refuses the order as a whole, which is why some cases put a good Tea line in
  // front of it. An inactive item and an id that never existed get the same answer.
  struct Case {
    const char* table;
    Json lines;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"t9", Json::array({line(tea, 1)}), 404, "That table no longer exists."},
      {"t1", Json::array({line(tea, 1), line(gone, 1)}), 409,
       "An item in this order was removed. Refresh the menu and try again."},
      {"t1", Json::array({line(12345, 1)}), 409, "An item in this order was removed. Refresh the menu and try again."},
      {"t1", Json::array({line(tea, 0)}), 400, "Invalid quantity for Tea."},
      {"t1", Json::array({line(coffee, -1)}), 400, "Invalid quantity for Coffee."},
      {"t1", Json::array({line(tea, 1), line(tea, 10000)}), 400, "Invalid quantity for Tea."},
      {"t1", Json::array(), 400, "The order is empty."},
  };
  for (const Case& c : cases) {
    // The id is built from the lines, which differ in each case, so no case can be taken for a
    // repeat of another.
    const HttpAnswer reply = order(c.table, c.lines, "id-" + c.lines.dump());
    EXPECT_EQ(reply.status, c.status) << c.lines.dump();
    EXPECT_EQ(reply.json()["error"], c.error) << c.lines.dump();
  }
  // Checked once after the loop: if one of the cases had left a line, a ticket, a recent entry or
  // an occupied mark on t1, it would show here.
  EXPECT_FALSE(session(QStringLiteral("t1")));
  EXPECT_TRUE(tickets().empty());
  EXPECT_TRUE(state().recent.empty());
  EXPECT_FALSE(container->read(diningTablesProvider)[0].occupied);
  // The same table then takes a valid order, so the refusals left nothing behind that blocks it.
  // Quantity 0 was refused above and 0.5 passes.
  EXPECT_EQ(order("t1", Json::array({line(tea, 0.5)})).status, 200) << "any quantity in range, whatever the unit";
}

// Merged into an empty cart, the order would be saved over what the counter had on the table.
TEST_F(WaiterOrders, WithPinLoginOnOnlyAPhoneSignedInByPinInThisRunOrders) {
  await(container->read(staffRepositoryProvider)->add({.name = QStringLiteral("Meena"), .pin = QStringLiteral("4321")}));
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  // The id "before" is sent again after the sign-in below. A refusal for a missing sign-in must
  // not be remembered under it, or the phone could never resend that order.
  const HttpAnswer unsigned_ = order("t1", Json::array({line(tea, 1)}), "before");
  EXPECT_EQ(unsigned_.status, 403);
  EXPECT_EQ(unsigned_.body, R"({"error":"Sign in with your staff PIN to send orders."})");
  EXPECT_TRUE(tickets().empty());
  EXPECT_FALSE(session(QStringLiteral("t1")));

  // The sign-in belongs to the phone's token, so the later calls need nothing more than the same
  // token.
  ASSERT_EQ(post("/api/login", {{"pin", "4321"}}, token).status, 200);
  EXPECT_EQ(get("/api/status", token).json()["waiter"], "Meena");
  EXPECT_EQ(order("t1", Json::array({line(tea, 1)}), "before").status, 200) << "a refused id is no kept reply";
  // With a member signed in, the order is listed under that member's name and not under the
  // phone's.
  EXPECT_EQ(state().recent[0].waiter, QStringLiteral("Meena"));

  // The pairing and the PIN login setting outlive the restart, but the sign-in does not. The token
  // is still accepted for the status, while the order gets 403.
  restart();
  start();
  EXPECT_EQ(get("/api/status", token).json()["waiter"], nullptr) << "a new run begins signed out, as the counter does";
  EXPECT_EQ(order("t1", Json::array({line(tea, 1)})).status, 403);
}

// The counter signs out a member who could no longer sign in; a phone's sign-in ends the same way.
TEST_F(WaiterOrders, APhonesPinSignInEndsOnceItsMemberCouldNoLongerSignInWithThatPin) {
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  const auto switchLogin = [&](bool on) { await(container->notifier(staffLoginEnabledProvider)->set(on)); };
  // Each change is applied to a member of its own, just after the phone has signed in as that
  // member. The changes leave PIN login switched on, so the order that follows really needs a
  // sign-in.
  const struct {
    const char* what;
    std::function<void(std::int64_t)> change;
  } cases[] = {
      {"deactivated", [&](std::int64_t id) { await(staff->update(id, {.isActive = false})); }},
      {"given a new PIN", [&](std::int64_t id) { await(staff->update(id, {.pin = QStringLiteral("987654")})); }},
      {"the login taken away", [&](std::int64_t id) { await(staff->update(id, {.removeLogin = true})); }},
      {"deleted", [&](std::int64_t id) { await(staff->remove(id)); }},
      {"PIN login switched off and on", [&](std::int64_t) {
         // Switching back on must not revive the old sign-in; the phone has to enter the PIN
         // again.
         switchLogin(false);
         switchLogin(true);
       }},
  };
  int member = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Padded to two digits, so the members get 4001, 4002 and so on up to 4005. Different PINs
    // keep a login from finding a member of an earlier round.
    const QString pin = QStringLiteral("40%1").arg(++member, 2, 10, QLatin1Char('0'));
    const std::int64_t id = await(staff->add({.name = QStringLiteral("Member %1").arg(member), .pin = pin}));
    ASSERT_EQ(post("/api/login", {{"pin", pin.toStdString()}}, token).status, 200);
    EXPECT_EQ(order("t1", Json::array({line(tea, 1)})).status, 200);
    c.change(id);
    // The sign-in may end a little after the staff change has been stored, so the status is asked
    // until it names nobody. Only then is the order expected to be refused.
    ASSERT_EVENTUALLY(get("/api/status", token).json()["waiter"].is_null());
    const HttpAnswer refused = order("t1", Json::array({line(tea, 1)}));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, R"({"error":"Sign in with your staff PIN to send orders."})");
  }
  // 987654 was given to the second member, whom the later rounds did not touch, so that member can
  // still sign in.
  ASSERT_EQ(post("/api/login", {{"pin", "987654"}}, token).status, 200) << "the new PIN signs in";
  EXPECT_EQ(order("t1", Json::array({line(tea, 1)})).status, 200);
}

TEST_F(WaiterOrders, ATableSessionTheRegisterCannotReadIsLeftAsItIs) {
  // Written with plain SQL, because a session saved through the repository would hold a real cart.
  await(db()->customStatement(
      QStringLiteral("INSERT INTO held_bills (label, items_json, table_id) VALUES ('Table 2', 'not a cart', 't2')")));
  const HttpAnswer refused = order("t2", Json::array({line(tea, 1)}));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "This table's order on the register cannot be read. Ask the counter to check it.");
  // The unreadable text has to survive, since saving the new line over it would lose whatever the
  // counter had on the table.
  EXPECT_EQ(session(QStringLiteral("t2"))->itemsJson, QStringLiteral("not a cart"));
  EXPECT_TRUE(tickets().empty());
  EXPECT_TRUE(state().recent.empty());
}

TEST_F(WaiterOrders, WithKotPrintingOffOrFailingTheLinesStayUnsentForTheNextKot) {
  await(container->notifier(waiterPrintKotProvider)->set(false));
  const HttpAnswer off = order("t1", Json::array({line(tea, 1)}));
  EXPECT_EQ(off.json()["kot"], "off");
  EXPECT_TRUE(tickets().empty());
  // With no KOT made, the session has no record of sent lines, so Tea still counts as new for the
  // next one.
  EXPECT_FALSE(session(QStringLiteral("t1"))->lastKotItemsJson);

  await(container->notifier(waiterPrintKotProvider)->set(true));
  // The fixture's "none" lets a KOT succeed without a printer; "system" makes this one fail. The
  // print setting switched on above is kept, as the restart merges its changes into the stored
  // preferences.
  restartWith({{"kitchen_printer_mode", "system"}});
  start();
  token = pairApproved(QStringLiteral("%2 %1 phone"));  // a name that looks like placeholders
  const HttpAnswer failed = order("t1", Json::array({line(coffee, 2)}));
  ASSERT_EQ(failed.status, 200) << "a KOT that did not print does not fail the order";
  EXPECT_EQ(failed.json()["kot"], "failed");
  const QString error = QString::fromStdString(failed.json().value("kotError", std::string()));
  EXPECT_FALSE(error.isEmpty()) << "the printer's reason";
  EXPECT_EQ(sessionLines(QStringLiteral("t1")), QStringList({"Tea 1 @20", "Coffee 2 @40"}));
  // A failed KOT marks nothing as sent, so Tea from the first order and Coffee from this one are
  // both still due.
  EXPECT_FALSE(session(QStringLiteral("t1"))->lastKotItemsJson);
  EXPECT_TRUE(tickets().empty());
  const std::vector<AppNotification> notices = await(db()->select(db()->appNotifications()).get());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, QStringLiteral("KOT not printed: Table 1"));
  // The device name has to come through with its %2 and %1 intact, so it must not be treated as a
  // pattern when the text is put together. The 1 counts lines of this order: Coffee was ordered
  // twice but is one line, and the earlier Tea is not included.
  EXPECT_EQ(notices[0].body, QStringLiteral("%2 %1 phone sent 1 item(s). ") + error);
  EXPECT_EQ(notices[0].route, QStringLiteral("/billing"));
  EXPECT_TRUE(notices[0].dedupeKey.value_or(QString()).startsWith(QStringLiteral("waiter-kot:")));
  // The list of recent orders starts empty in a new run, so the Tea order from before the restart
  // is not in it.
  ASSERT_EQ(state().recent.size(), 1u);
  EXPECT_EQ(state().recent[0].kot, KotOutcome::failed);
}

// A kitchen printer that takes every ticket and never confirms one: each ticket
// stays unconfirmed (a person retries it or marks it sent), and yet counts as
// sent, so the next KOT of the table, from a phone or from the register,
// carries only the lines no ticket carried.
TEST_F(WaiterOrders, AnUnconfirmedKotCountsAsSentSoTheNextKotCarriesOnlyNewLines) {
  RawPrinterListener printer;  // reads every byte, never answers its status
  restartWithKitchenPrinterOn(printer.port());
  start();
  // The 0.3 s in the message is the 300 ms status limit set by restartWithKitchenPrinterOn(); the
  // two have to change together.
  const std::string notConfirmed = QStringLiteral("Kitchen printer at 127.0.0.1:%1 took the ticket but did not confirm "
                                                  "it printed (no status answer within 0.3 s).")
                                       .arg(printer.port())
                                       .toStdString();
  const HttpAnswer first = order("t1", Json::array({line(tea, 2)}));
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  EXPECT_EQ(first.json()["kot"], "unconfirmed");
  EXPECT_EQ(first.json()["kotError"], notConfirmed);
  const HttpAnswer second = order("t1", Json::array({line(coffee, 1, {}, "no sugar")}));
  EXPECT_EQ(second.json()["kot"], "unconfirmed");
  // The listener receives its bytes apart from the HTTP reply, so the count is waited for before
  // the jobs are read.
  ASSERT_EVENTUALLY_EQ(printer.jobs().size(), 2u);
  EXPECT_TRUE(printer.jobs()[1].contains("KOT - ADD-ON"));
  EXPECT_TRUE(printer.jobs()[1].contains("Coffee - no sugar"));
  EXPECT_FALSE(printer.jobs()[1].contains("Tea")) << "the first ticket's lines are not sent again";

  // The cashier adds a dish to the table on the register and sends its KOT.
  const std::int64_t water = addItem({.name = QStringLiteral("Water"), .price = 10});
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  // Opening the table loads its session into the register's cart, which gives the two lines the
  // phone ordered.
  await(tables->openOnRegister(QStringLiteral("t1")));
  ASSERT_EQ(cart->state().items.size(), 2u);
  cart->addItem(await(db()->select(db()->items()).where(db()->items().id.equals(water)).getSingle()));
  ASSERT_EVENTUALLY_EQ(cart->state().items.size(), 3u);
  // The exception reports the missing confirmation, not a lost ticket. Water has been recorded as
  // sent by then, so the next call finds nothing to send and returns no ticket.
  EXPECT_THROW(await(tables->sendKot(QStringLiteral("t1"), std::nullopt)), KotNotConfirmed);
  ASSERT_EVENTUALLY_EQ(printer.jobs().size(), 3u);
  EXPECT_TRUE(printer.jobs()[2].contains("Water"));
  EXPECT_FALSE(printer.jobs()[2].contains("Tea"));
  EXPECT_FALSE(printer.jobs()[2].contains("Coffee"));
  EXPECT_EQ(await(tables->sendKot(QStringLiteral("t1"), std::nullopt)), std::nullopt) << "the kitchen has it all";

  ASSERT_EQ(tickets().size(), 3u);
  const std::vector<QStringList> carried{{"Tea 2"}, {"Coffee - no sugar 1"}, {"Water 1"}};
  for (std::size_t at = 0; at < carried.size(); ++at) {
    EXPECT_EQ(ticketLines(tickets()[at]), carried[at]);
    EXPECT_EQ(tickets()[at].status, QStringLiteral("unconfirmed"));
  }
  // Three tickets make three connections: the last sendKot() had no new lines and did not contact
  // the printer.
  EXPECT_EQ(printer.connections(), 3) << "nothing printed twice without a person asking";
  ASSERT_EQ(state().recent.size(), 2u);
  EXPECT_EQ(state().recent[0].kot, KotOutcome::unconfirmed);
  // The newest recent order is the Coffee one, whose ticket is the second of three. The register's
  // own ticket for Water adds no entry, so the list stays at two.
  EXPECT_EQ(state().recent[0].unconfirmedKot, (UnconfirmedKot{.ticketId = tickets()[1].id, .kotNo = 2}))
      << "the counter can print it again or mark it sent";
  EXPECT_TRUE(await(db()->select(db()->appNotifications()).get()).empty()) << "nothing failed";
}

// The register sends its table's KOT while a waiter's order for that table comes in: each line goes to the kitchen once.
TEST_F(WaiterOrders, AWaiterOrderBesideTheRegistersKotSendsEachLineOnce) {
  RawPrinterListener printer;  // takes every ticket, never confirms one
  restartWithKitchenPrinterOn(printer.port());
  start();
  const std::int64_t water = addItem({.name = QStringLiteral("Water"), .price = 10});
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  await(tables->openOnRegister(QStringLiteral("t1")));
  cart->addItem(await(db()->select(db()->items()).where(db()->items().id.equals(water)).getSingle()));
  ASSERT_EVENTUALLY_EQ(cart->state().items.size(), 1u);

  bool registerSent = false;
  // The coroutine takes what it needs as parameters, because these are kept in its frame. Captures
  // would belong to the lambda object, which is gone once this statement ends. The expected
  // exception is caught so that the flag is set either way.
  spawn([](Task<std::optional<std::int64_t>> sending, bool* done) -> Task<void> {
    try {
      co_await std::move(sending);
    } catch (const KotNotConfirmed&) {
    }
    *done = true;
  }(tables->sendKot(QStringLiteral("t1"), std::nullopt), &registerSent));
  // Called on the service directly, while the register's KOT started above may still be under way.
  const WaiterOrderResult placed = await(
      container->read(waiterOrderServiceProvider)->placeOrder({{.itemId = tea, .qty = 1}}, QStringLiteral("t1"), QStringLiteral("Ravi")));
  EXPECT_EQ(placed.kot, KotOutcome::unconfirmed);
  // The flag is a local that the coroutine writes through a pointer, so the test must not end
  // before it is set.
  ASSERT_EVENTUALLY(registerSent);

  // Which ticket comes first is not fixed, so the lines are gathered and sorted. A line sent twice
  // would appear twice, and a forgotten one would be missing.
  QStringList sent;
  for (const KotTicket& ticket : tickets()) sent += ticketLines(ticket);
  sent.sort();
  EXPECT_EQ(sent, QStringList({"Tea 1", "Water 1"}));
  EXPECT_EQ(await(tables->sendKot(QStringLiteral("t1"), std::nullopt)), std::nullopt) << "the kitchen has it all";
  EXPECT_EQ(printer.connections(), 2);
}

TEST_F(WaiterOrders, AGuestTableOrdersOnItsHostAndTheSnapshotsFollowTheHost) {
  mergeInto(QStringLiteral("t2"), QStringLiteral("t1"));
  const HttpAnswer reply = order("t2", Json::array({line(tea, 2)}));
  ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
  // The reply describes the host, since that is where the lines went; no session is created under
  // the guest's id.
  EXPECT_EQ(reply.json()["table"]["id"], "t1");
  EXPECT_EQ(tickets()[0].tableLabel, QStringLiteral("Table 1 + Table 2"));
  EXPECT_EQ(tickets()[0].tableId, QStringLiteral("t1"));
  EXPECT_FALSE(session(QStringLiteral("t2")));
  const Json tables = get("/api/tables", token).json()["tables"];
  // The guest keeps its own id and name in the list but shows the host's figures: 2 pieces, 2 x 20
  // = 40.
  EXPECT_EQ(jsonText(tables[1]).toStdString(),
            R"({"id":"t2","name":"Table 2","occupied":true,"itemCount":2.0,"total":40.0})");
  EXPECT_EQ(get("/api/tables/t2", token).json()["lines"][0]["name"], "Tea");
}

// Table ids come from phones; with quotes in one, it is still only a value to look up and store.
TEST_F(WaiterOrders, ATableIdWithQuotesIsStoredAndReadAsItIs) {
  const QString odd = QStringLiteral("t1'); DROP TABLE held_bills; --");
  // This list replaces the default tables, so the odd id belongs to the one table the register
  // has.
  const Json list = Json::array({DiningTable{.id = odd, .name = QStringLiteral("Bar \"1\"")}.toJson()});
  restartWith({{"dining_tables_v1", jsonText(list).toStdString()}});
  start();
  ASSERT_EQ(order(odd.toUtf8().constData(), Json::array({line(tea, 1)})).status, 200);
  EXPECT_EQ(sessionLines(odd), QStringList({"Tea 1 @20"}));
  // The id contains spaces, quotes and semicolons, so it has to be percent-encoded to fit into a
  // request path.
  const HttpAnswer table = get("/api/tables/" + QUrl::toPercentEncoding(odd), token);
  EXPECT_EQ(table.json()["name"], "Bar \"1\"");
  EXPECT_EQ(table.json()["lines"][0]["name"], "Tea");
  // Pasted into a query, this text would form a condition that is true for every row. Compared as
  // a value it matches no table, hence 404.
  EXPECT_EQ(order("t1' OR '1'='1", Json::array({line(tea, 1)})).status, 404);
}

TEST_F(WaiterOrders, TheRegistersOpenTableTakesTheLinesIntoItsCartUnlessItIsCheckingOut) {
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  await(container->notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t3")));
  // The cart is filled directly and nothing is saved for t3, so Coffee can reach the phone only
  // from the live cart.
  ASSERT_TRUE(cart->replaceCartContents({CartItem{.item = await(db()->select(db()->items()).where(db()->items().id.equals(coffee)).getSingle()),
                                                  .quantity = 1}},
                                        Money()));
  EXPECT_EQ(get("/api/tables/t3", token).json()["lines"][0]["name"], "Coffee") << "the live cart, not yet saved";

  ASSERT_EQ(order("t3", Json::array({line(tea, 1)})).status, 200);
  ASSERT_EQ(cart->state().items.size(), 2u);
  EXPECT_EQ(cart->state().items[1].item.name, QStringLiteral("Tea"));
  // Saving the order stores the whole cart, so Coffee enters the session together with the phone's
  // Tea.
  EXPECT_EQ(sessionLines(QStringLiteral("t3")), QStringList({"Coffee 1 @40", "Tea 1 @20"}));

  // From here the cart is being paid. A line added now would change the bill under the cashier, so
  // the order is refused and cart and tickets stay as they were.
  ASSERT_TRUE(cart->beginCheckout());
  const HttpAnswer refused = order("t3", Json::array({line(tea, 1)}));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "This table is being billed right now. Try again in a moment.");
  EXPECT_EQ(cart->state().items.size(), 2u);
  EXPECT_EQ(tickets().size(), 1u);
  cart->endCheckout();
}

TEST_F(WaiterOrders, ARepeatedOrderIdGetsTheFirstReplyAndIsPlacedOnce) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  const HttpAnswer first = order("t1", Json::array({line(tea, 1)}), id);
  // Table and lines differ from the first order on purpose: the id alone decides that this is a
  // repeat, and the first reply is returned byte for byte.
  const HttpAnswer again = order("t4", Json::array({line(coffee, 3)}), id);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body) << "whatever the repeat names";
  EXPECT_EQ(tickets().size(), 1u);
  EXPECT_EQ(state().recent.size(), 1u);
  EXPECT_FALSE(session(QStringLiteral("t4")));
  // The new phone's token takes the member's place for the next order, and the old one is kept to
  // be put back below.
  const QString firstPhone = std::exchange(token, pairApproved(QStringLiteral("Meena's phone")));
  const HttpAnswer otherPhone = order("t4", Json::array({line(coffee, 3)}), id);
  EXPECT_EQ(otherPhone.json()["table"]["name"], "Table 4") << "another phone's order of the same id is its own";
  EXPECT_EQ(sessionLines(QStringLiteral("t4")), QStringList({"Coffee 3 @40"}));
  token = firstPhone;

  // Sent twice at once: the second waits for the first and places nothing.
  const QByteArray body = jsonText(Json{{"orderId", "twice"}, {"tableId", "t5"}, {"lines", Json::array({line(tea, 1)})}}).toUtf8();
  // Written by hand on two sockets, because order() waits for its answer and could not have two
  // requests open at once.
  const QByteArray request = "POST /api/orders HTTP/1.1\r\nhost: x\r\nconnection: close\r\nx-morvado-token: " +
                             token.toUtf8() + "\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  // Declared before the sockets and therefore destroyed after them, as the socket handlers write
  // into these buffers.
  QByteArray fromOne;
  QByteArray fromTwo;
  QTcpSocket one;
  QTcpSocket two;
  for (auto [socket, received] : {std::pair{&one, &fromOne}, std::pair{&two, &fromTwo}}) {
    QObject::connect(socket, &QTcpSocket::readyRead, [socket, received] { *received += socket->readAll(); });
    socket->connectToHost(QStringLiteral("127.0.0.1"), port());
    QObject::connect(socket, &QTcpSocket::connected, [socket, request] { socket->write(request); });
  }
  ASSERT_EVENTUALLY(fromOne.contains("\"ok\":true") && fromTwo.contains("\"ok\":true"));
  // Cutting at the blank line leaves the headers out, so just the bodies have to be equal.
  EXPECT_EQ(fromOne.mid(fromOne.indexOf("\r\n\r\n")), fromTwo.mid(fromTwo.indexOf("\r\n\r\n")));
  // One ticket each for t1, t4 and t5; neither repeat made one.
  EXPECT_EQ(tickets().size(), 3u);
  EXPECT_EQ(sessionLines(QStringLiteral("t5")), QStringList({"Tea 1 @20"}));
}

TEST_F(WaiterOrders, AnOrderThatFailedAfterItChangedTheRegisterIsNotPlacedAgain) {
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  // With t1 open on the register, an order goes into the live cart before the session is saved.
  // That is what lets the failure below strike halfway.
  await(container->notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t1")));
  // Makes each insert into held_bills fail, so the new session cannot be stored while the rest of
  // the database goes on working.
  await(db()->customStatement(QStringLiteral(
      "CREATE TRIGGER no_sessions BEFORE INSERT ON held_bills BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
  const std::string id = "partly";
  const HttpAnswer first = order("t1", Json::array({line(tea, 1)}), id);
  EXPECT_EQ(first.status, 500);
  EXPECT_EQ(first.body, R"({"error":"The register could not handle this request."})");
  ASSERT_EQ(cart->state().items.size(), 1u) << "the register's cart got the line before the session failed";
  EXPECT_TRUE(tickets().empty()) << "no KOT of lines the table does not keep";
  // With the trigger gone the same order could succeed, so the repeated 500 shows that the failure
  // was kept under its id. A refusal is not kept, because it changed nothing; this order had
  // already changed the cart.
  await(db()->customStatement(QStringLiteral("DROP TRIGGER no_sessions")));
  const HttpAnswer again = order("t1", Json::array({line(tea, 1)}), id);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(cart->state().items.size(), 1u) << "never the same order twice";
  EXPECT_EQ(cart->state().items[0].quantity, 1);
  // A new id counts as a new order and goes through normally.
  EXPECT_EQ(order("t1", Json::array({line(tea, 1)}), "a new one").status, 200);
  EXPECT_EQ(tickets().size(), 1u);
}

TEST_F(WaiterOrders, TwoOrdersSentTogetherRunOneAfterTheOther) {
  auto orders = container->read(waiterOrderServiceProvider);
  Task<WaiterOrderResult> first = orders->placeOrder({{.itemId = tea, .qty = 1}}, QStringLiteral("t6"), QStringLiteral("A"));
  Task<WaiterOrderResult> second = orders->placeOrder({{.itemId = coffee, .qty = 1}}, QStringLiteral("t6"), QStringLiteral("B"));
  bool firstDone = false;
  bool secondDone = false;
  // The second task is spawned first on purpose. The tickets below still follow the order of the
  // placeOrder() calls, so the turn is taken at the call and not when the task is awaited.
  spawn([](Task<WaiterOrderResult> task, bool* done) -> Task<void> { co_await std::move(task); *done = true; }(
      std::move(second), &secondDone));
  spawn([](Task<WaiterOrderResult> task, bool* done) -> Task<void> { co_await std::move(task); *done = true; }(
      std::move(first), &firstDone));
  ASSERT_EVENTUALLY(firstDone && secondDone);
  ASSERT_EQ(tickets().size(), 2u);
  EXPECT_EQ(ticketLines(tickets()[0]), QStringList({"Tea 1"})) << "in the order they arrived";
  EXPECT_FALSE(tickets()[0].isAddOn);
  EXPECT_TRUE(tickets()[1].isAddOn);
  EXPECT_EQ(sessionLines(QStringLiteral("t6")), QStringList({"Tea 1 @20", "Coffee 1 @40"}));
}

TEST_F(WaiterOrders, WithoutAutomaticTableStatusTheOccupiedMarkIsLeftAlone) {
  restartWith({{"table_auto_status", false}});
  start();
  const HttpAnswer reply = order("t1", Json::array({line(tea, 1)}));
  // The two marks have different sources: the phone's snapshot says occupied because the table has
  // lines, while the stored table keeps the mark that staff set by hand.
  EXPECT_EQ(reply.json()["table"]["occupied"], true) << "the snapshot counts lines";
  EXPECT_FALSE(container->read(diningTablesProvider)[0].occupied);
}

// Phones poll the table list all day: the held orders are read once per change and shared, and a change made at the
// register (not through a phone) shows in the very next list.
TEST_F(WaiterOrders, TheTableListIsReadOncePerChangeOfTheSessionsAndFollowsEachChange) {
  std::shared_ptr<WaiterTableSessions> sessions = container->read(waiterTableSessionsProvider);
  const std::shared_ptr<const WaiterTableSessions::ByTable> first = await(sessions->current());
  // Comparing pointers shows that both callers got the very same object, which equal contents
  // would not prove.
  EXPECT_EQ(await(sessions->current()).get(), first.get()) << "nothing changed: the same read";
  EXPECT_EQ(get("/api/tables", token).json()["tables"][0]["itemCount"], 0.0);

  const Item coffeeRow = await(db()->select(db()->items()).where(db()->items().id.equals(coffee)).getSingle());
  // Saved through the repository, as the register does it, so no request tells the server about
  // the change.
  await(container->read(heldBillsRepositoryProvider)
            ->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"), {CartItem{.item = coffeeRow, .quantity = 2}},
                               Money(), std::nullopt, OrderType::dineIn));
  // 2 x 40 = 80 plus 5 % tax gives 84.
  EXPECT_EQ(jsonText(get("/api/tables", token).json()["tables"][0]).toStdString(),
            R"({"id":"t1","name":"Table 1","occupied":true,"itemCount":2.0,"total":84.0})");
  const std::shared_ptr<const WaiterTableSessions::ByTable> afterSave = await(sessions->current());
  EXPECT_NE(afterSave.get(), first.get());
  EXPECT_EQ(await(sessions->current()).get(), afterSave.get());

  // A read that began before a change is not handed to a request that comes after it.
  std::shared_ptr<const WaiterTableSessions::ByTable> early;
  // Starts a read and does not wait for it, so that the session is cleared while it may still be
  // under way.
  spawn([](std::shared_ptr<WaiterTableSessions> from, std::shared_ptr<const WaiterTableSessions::ByTable>* into) -> Task<void> {
    *into = co_await from->current();
  }(sessions, &early));
  await(container->read(heldBillsRepositoryProvider)->clearTableSession(QStringLiteral("t1")));
  // A caller that comes after the clearing must see it, even if the earlier read has not finished.
  EXPECT_EQ(await(sessions->current())->count(QStringLiteral("t1")), 0u);
  // The coroutine writes to a local, so it has to finish before the test ends. What it read is not
  // checked, just that it answered.
  ASSERT_EVENTUALLY(early != nullptr);
  EXPECT_EQ(get("/api/tables", token).json()["tables"][0]["itemCount"], 0.0);
}

// The list phones poll is made once per change and kept: after every kind of change it is still, byte for byte,
// what a list made from scratch says.
TEST_F(WaiterOrders, TheKeptTableListFollowsEveryChangeOfTablesHeldOrdersKotsAndTheRegistersTable) {
  // Asks the order service for the tables and builds the JSON anew, which gives a reference to
  // hold the served bytes against.
  const auto fromScratch = [&] {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const WaiterTable& table : await(container->read(waiterOrderServiceProvider)->tables())) {
      list.push_back(table.toJson());
    }
    return jsonUtf8(nlohmann::ordered_json{{"tables", std::move(list)}});
  };
  const Item coffeeRow = await(db()->select(db()->items()).where(db()->items().id.equals(coffee)).getSingle());
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The changes run one after another on the same register and build on each other: t2 is renamed
  // while it has a session, and the cart changes while t3 is open. The first entry changes nothing
  // and so checks the starting list.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"an order from a phone, with its KOT", [&] { ASSERT_EQ(order("t1", Json::array({line(tea, 2)})).status, 200); }},
      {"a session saved at the register",
       [&] {
         await(container->read(heldBillsRepositoryProvider)
                   ->saveTableSession(QStringLiteral("t2"), QStringLiteral("Table 2"),
                                      {CartItem{.item = coffeeRow, .quantity = 3}}, Money(), std::nullopt,
                                      OrderType::dineIn));
       }},
      {"a table renamed", [&] { await(container->notifier(diningTablesProvider)->updateTable(QStringLiteral("t2"),
                                                                                              QStringLiteral("Garden"),
                                                                                              std::nullopt)); }},
      {"the register opens a table", [&] { await(container->notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t3"))); }},
      {"the register's cart changes", [&] { ASSERT_TRUE(cart->replaceCartContents({CartItem{.item = coffeeRow, .quantity = 4}}, Money())); }},
      {"the register leaves the table", [&] { await(container->notifier(selectedBillingTableIdProvider)->select(std::nullopt)); }},
      {"a session cleared", [&] { await(container->read(heldBillsRepositoryProvider)->clearTableSession(QStringLiteral("t2"))); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // Lets the statements and preference writes of the change finish, so that both lists describe
    // the same moment.
    settle();
    const QByteArray served = get("/api/tables", token).body;
    EXPECT_EQ(served, fromScratch());
    // Nothing changed between the two requests, so the second must return the same bytes as the
    // first.
    EXPECT_EQ(get("/api/tables", token).body, served) << "asked again, the same";
  }
}

}  // namespace
}  // namespace morvado::testing
