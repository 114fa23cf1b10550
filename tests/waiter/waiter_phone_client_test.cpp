// The phone's client against the real register on loopback: the whole road of
// a waiter from search to KOT, the connection kept between starts with its
// token in the secure store, and the sentences a waiter sees when it fails.
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_table.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "support/fake_http_server.h"
#include "waiter/waiter_phone_fixture.h"

#include <QRegularExpression>
#include <QNetworkDatagram>
#include <QSet>
#include <QTcpServer>
#include <QUdpSocket>

namespace morvado::testing {
namespace {

using Json = nlohmann::ordered_json;

// Adds two helpers to the shared phone fixture: a register start with one awkward table, and a way
// to turn an expected failure into a value.
class WaiterPhoneClient : public WaiterPhoneTest {
 protected:
  // Appends a table whose id holds a space and a slash, both of which break a URL path unless
  // encoded. The list is handed over before start(), so the register comes up with it in place.
  void startWithOddTable() {
    Json list = Json::array();
    for (const DiningTable& table : DiningTablesNotifier::defaultTables()) list.push_back(table.toJson());
    list.push_back(DiningTable{.id = QStringLiteral("a b/c"), .name = QStringLiteral("a b/c")}.toJson());
    restartWith({{"dining_tables_v1", jsonText(list).toStdString()}});
    start();
  }
  // Runs a probe that is expected to fail and hands back its exception for the caller to inspect.
  // ASSERT macros need a void function, so a missing exception is recorded with ADD_FAILURE, and
  // the returned status of -1 then fails the caller's status check as well.
  WaiterApiException failureOf(Task<FoundRegister> task) {
    try {
      await(std::move(task));
    } catch (const WaiterApiException& error) {
      return error;
    }
    ADD_FAILURE() << "no WaiterApiException";
    return WaiterApiException({}, -1);
  }
};

TEST_F(WaiterPhoneClient, AWaiterFindsPairsWaitsSignsInAndOrdersForATableWithAnOddName) {
  startWithOddTable();
  const std::int64_t tea = addItem({.name = QStringLiteral("Tea"), .price = 20});
  const std::int64_t ginger = addModifier(tea, QStringLiteral("Ginger"), 5);

  // Discovery is aimed at loopback. The register may answer each of the three questions, yet must
  // appear in the list once.
  const std::vector<FoundRegister> found = await(discoverRegisters(phoneClock(), phoneNetwork()));
  ASSERT_EQ(found.size(), 1u) << "three questions, one register";
  EXPECT_EQ(found[0], (FoundRegister{QStringLiteral("127.0.0.1"), server()->shopName()}));
  EXPECT_EQ(await(WaiterClient::probe(found[0].host, phoneClock(), port())).shop, server()->shopName());

  // The code is sent with a space on either side, as a waiter might type it, and pairing must
  // still succeed.
  const WaiterConnection paired = await(WaiterClient::pair(QStringLiteral("127.0.0.1"),
                                                           QStringLiteral(" %1 ").arg(state().pairingCode),
                                                           QStringLiteral("Ravi's phone"), phoneClock(), port()));
  EXPECT_EQ(paired.token.size(), 32);
  EXPECT_FALSE(paired.waiter);
  ASSERT_EQ(state().devices.size(), 1u);
  EXPECT_EQ(state().devices[0].name, QStringLiteral("Ravi's phone"));

  // Saving splits the connection: the preferences entry must not contain the token, which goes to
  // the secure store. Loading joins the two again, and the comparison with the paired value shows
  // that no field was lost on the way.
  await(WaiterConnection::save(phonePreferences(), phoneSecureStorage(), paired));
  const QString stored = phonePreferences()->getString(QStringLiteral("waiter_connection_v1")).value_or(QString());
  EXPECT_FALSE(stored.contains(paired.token)) << stored.toStdString();
  EXPECT_TRUE(secureStoreText().contains(paired.token));
  const std::optional<WaiterConnection> loaded = await(WaiterConnection::load(phonePreferences(), phoneSecureStorage()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, paired);

  WaiterClient client(*loaded, phoneClock());
  EXPECT_FALSE(await(client.isApproved()));
  // While the phone waits for approval, isApproved() answers false, but a call for data throws
  // with status 403 and the sentence to show.
  try {
    await(client.menu());
    ADD_FAILURE() << "an unapproved phone read the menu";
  } catch (const WaiterApiException& error) {
    EXPECT_EQ(error.status(), 403);
    EXPECT_EQ(error.message(), QStringLiteral("Waiting for the counter to accept this phone."));
  }
  // Approval names the device by its token hash, taken from the register's state, not by the token
  // the phone holds.
  await(server()->approve(state().devices[0].tokenHash));
  EXPECT_TRUE(await(client.isApproved()));

  EXPECT_FALSE(await(client.requiresPin()));
  // The name comes back without the spaces around it, and it is this form that the order is later
  // recorded under.
  EXPECT_EQ(await(client.login(QStringLiteral("  Ravi "), std::nullopt)), QStringLiteral("Ravi"));

  const WaiterMenu menu = await(client.menu());
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items[0].modifiers.size(), 1u);
  EXPECT_EQ(menu.currency.toStdString(), get("/api/menu", paired.token).json()["currency"].get<std::string>());
  // Six default tables and the odd one, which was appended last and so is found at the back.
  ASSERT_EQ(menu.tables.size(), 7u);
  EXPECT_EQ(menu.tables.back().name, QStringLiteral("a b/c"));
  EXPECT_EQ(await(client.tables()).size(), 7u);
  EXPECT_EQ(await(client.table(QStringLiteral("a b/c"))).name, QStringLiteral("a b/c")) << "the id travels encoded";

  // The id is made once and used for both sends below; it is what lets the register recognise the
  // second as a repeat.
  const QString orderId = newWaiterOrderId();
  const std::vector<WaiterOrderLine> lines{{.itemId = tea, .qty = 2, .modifierIds = {ginger}, .note = "Less sugar"}};
  const WaiterOrderResult result = await(client.sendOrder(QStringLiteral("a b/c"), lines, orderId));
  EXPECT_EQ(result.kot, KotOutcome::printed);
  EXPECT_EQ(result.table.name, QStringLiteral("a b/c"));
  // Two teas at 20 with a ginger modifier at 5 each: 2 * (20 + 5) = 50.
  EXPECT_DOUBLE_EQ(result.table.total, 50.0);
  ASSERT_EQ(result.table.lines.size(), 1u);

  // Same id, same lines. If this were placed as a new order, the table would differ from the first
  // result and a second ticket would be found below.
  const WaiterOrderResult again = await(client.sendOrder(QStringLiteral("a b/c"), lines, orderId));
  EXPECT_EQ(again.table, result.table) << "a resent order is answered, not placed again";
  settle();
  const std::vector<KotTicket> tickets = await(db()->select(db()->kotTickets()).get());
  ASSERT_EQ(tickets.size(), 1u) << "the register printed one KOT";
  EXPECT_EQ(tickets[0].tableId, QStringLiteral("a b/c"));
  const std::vector<CartItem> printed = HeldCartCodec::decode(tickets[0].itemsJson);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_DOUBLE_EQ(printed[0].quantity, 2.0);
  // Only one order is remembered after two sends. Its waiter comes from the earlier login, since
  // sendOrder() was given no name.
  ASSERT_EQ(state().recent.size(), 1u);
  EXPECT_EQ(state().recent[0].waiter, QStringLiteral("Ravi"));
}

TEST_F(WaiterPhoneClient, ASignInSendsOnlyTheKeyItHasAndARemovedPhoneHearsItIsNotPaired) {
  // A fake server is used here because it keeps the raw bodies and headers, which show exactly
  // what the client put on the wire.
  FakeHttpServer fake;
  fake.respond("POST", "/api/login", {.body = R"({"waiter":"Asha"})"});
  WaiterClient client(WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = fake.port(), .token = "t0k"},
                      std::make_shared<SystemClock>());
  EXPECT_EQ(await(client.login(std::nullopt, QStringLiteral("1234"))), QStringLiteral("Asha"));
  EXPECT_EQ(await(client.login(QStringLiteral("Asha"), std::nullopt)), QStringLiteral("Asha"));
  ASSERT_EQ(fake.requests().size(), 2u);
  // The argument that was nullopt is left out of the body altogether, not sent as null or as an
  // empty string.
  EXPECT_EQ(fake.requests()[0].body, R"({"pin":"1234"})");
  EXPECT_EQ(fake.requests()[1].body, R"({"name":"Asha"})");
  EXPECT_EQ(fake.requests()[0].headers.value("x-morvado-token"), "t0k");

  start();
  const WaiterConnection connection = pairedPhone();
  // The phone still holds its token after the revoke. Unlike a phone awaiting approval, for which
  // isApproved() returns false, a removed one gets an exception with status 401.
  await(server()->revoke(state().devices[0].tokenHash));
  try {
    await(WaiterClient(connection, phoneClock()).isApproved());
    ADD_FAILURE() << "a removed phone was answered";
  } catch (const WaiterApiException& error) {
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(error.message(), QStringLiteral("This phone is not paired. Pair it again."));
  }
}

TEST_F(WaiterPhoneClient, FailuresReadAsTheSentencesAWaiterSees) {
  FakeHttpServer fake;
  fake.respond("GET", "/api/info", {.body = R"({"app":"something-else","shop":"X"})"});
  // An HTML body has no error sentence to pass on, so the client falls back to a general one with
  // the status number. The 409 below carries its own sentence, which must reach the waiter
  // unchanged.
  fake.respond("GET", "/api/status", {.status = 502, .body = "<html>bad gateway</html>"});
  fake.respond("GET", "/api/menu", {.status = 409, .body = R"({"error":"Busy here."})"});
  // Listening briefly and closing again yields a port number with no listener behind it, so the
  // connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closedPort = closed.serverPort();
  closed.close();
  auto clock = std::make_shared<SystemClock>();

  WaiterApiException notRegister = failureOf(WaiterClient::probe(QStringLiteral("127.0.0.1"), clock, fake.port()));
  EXPECT_EQ(notRegister.message(), QStringLiteral("That address is not a Morvado register."));
  // Status 0 marks a failure that no HTTP error status stands behind: here a reply from another
  // app, below a refused connection.
  EXPECT_EQ(notRegister.status(), 0);
  WaiterApiException refused = failureOf(WaiterClient::probe(QStringLiteral("127.0.0.1"), clock, closedPort));
  EXPECT_EQ(refused.message(),
            QStringLiteral("Can't reach the register. Check the Wi-Fi and that waiter phones are turned on there."));
  EXPECT_EQ(refused.status(), 0);

  WaiterClient client(WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = fake.port(), .token = "t"}, clock);
  try {
    await(client.isApproved());
    ADD_FAILURE();
  } catch (const WaiterApiException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("The register returned an error (502)."));
    EXPECT_EQ(error.status(), 502);
  }
  try {
    await(client.menu());
    ADD_FAILURE();
  } catch (const WaiterApiException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Busy here."));
    EXPECT_EQ(error.status(), 409);
  }

  // The app name is right but there is no token, so pairing must throw instead of returning a
  // connection that could not identify the phone.
  fake.respond("POST", "/api/pair", {.body = R"({"app":"morvado-waiter","approved":false})"});
  try {
    await(WaiterClient::pair(QStringLiteral("127.0.0.1"), QStringLiteral("123456"), QStringLiteral("P"), clock,
                             fake.port()));
    ADD_FAILURE() << "a pairing reply without a token was taken";
  } catch (const WaiterApiException& error) {
    EXPECT_EQ(error.status(), 0);
  }
}

TEST_F(WaiterPhoneClient, ARegisterThatNeverAnswersTimesOutAfterTwelveSeconds) {
  FakeHttpServer fake;
  // The request is accepted but never answered, so only the client's own time limit can end the
  // call.
  fake.respond("GET", "/api/tables", {.silent = true});
  auto clock = std::make_shared<FakeClock>();
  WaiterClient client(WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = fake.port(), .token = "t"}, clock);
  std::optional<WaiterApiException> failure;
  bool done = false;
  // The coroutine takes pointers as parameters and captures nothing: the lambda object is gone
  // after this statement, while the suspended coroutine still needs its values. The locals pointed
  // to must outlive it, which is why the test waits for done.
  spawn([](WaiterClient* c, std::optional<WaiterApiException>* out, bool* finished) -> Task<void> {
    try {
      co_await c->tables();
    } catch (const WaiterApiException& error) {
      *out = error;
    }
    *finished = true;
  }(&client, &failure, &done));
  // Time is moved only after the request has arrived, so the clock advances while the client is
  // waiting for the reply.
  ASSERT_TRUE(fake.waitForRequests(1));
  // One millisecond short of the limit. Events are processed so that a timeout firing too early
  // would show in done; the next step makes 11999 + 1 = 12000.
  clock->advance(std::chrono::milliseconds(11999));
  QCoreApplication::processEvents();
  EXPECT_FALSE(done);
  clock->advance(std::chrono::milliseconds(1));
  ASSERT_EVENTUALLY(done);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), QStringLiteral("The register did not answer. Check that it is on and on the same Wi-Fi."));
  EXPECT_EQ(failure->status(), 0);
}

TEST_F(WaiterPhoneClient, DiscoveryKeepsOneEntryPerAddressAndIgnoresWhatIsNoRegister) {
  QUdpSocket responder;
  ASSERT_TRUE(responder.bind(QHostAddress::LocalHost, 0));
  int questions = 0;
  // Every question gets four replies, of which only the last is usable: the others are not JSON,
  // from another app, or carry a number as the shop.
  QObject::connect(&responder, &QUdpSocket::readyRead, [&] {
    while (responder.hasPendingDatagrams()) {
      const QNetworkDatagram question = responder.receiveDatagram();
      if (question.data() != "TPUQZSE_EKWQZK_XVQYCJNO") continue;
      ++questions;
      responder.writeDatagram("not json", question.senderAddress(), question.senderPort());
      responder.writeDatagram(R"({"app":"other"})", question.senderAddress(), question.senderPort());
      responder.writeDatagram(R"({"app":"morvado-waiter","shop":7})", question.senderAddress(), question.senderPort());
      // The shop name carries the question's number, Cafe 1 to Cafe 3, so the result reveals which
      // answer was kept.
      const QByteArray reply = QStringLiteral(R"({"app":"morvado-waiter","shop":"Cafe %1","port":9})")
                                   .arg(questions).toUtf8();
      responder.writeDatagram(reply, question.senderAddress(), question.senderPort());
    }
  });
  const std::vector<FoundRegister> found = await(discoverRegisters(
      std::make_shared<SystemClock>(), WaiterPhoneNetwork{.discoveryAddress = QHostAddress(QHostAddress::LocalHost),
                                                         .discoveryPort = responder.localPort()}));
  EXPECT_EQ(questions, 3);
  ASSERT_EQ(found.size(), 1u);
  // No reply carries an address. All the answers come from one host, so they share a single entry.
  EXPECT_EQ(found[0].host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(found[0].shop, QStringLiteral("Cafe 3")) << "a later answer replaces the entry";
}

TEST(WaiterConnectionRecord, StoredFormsReadWithTheirDefaultsAndOrderIdsAreSixteenHexDigits) {
  // Only the host is required; port and shop fall back to defaults and the waiter stays empty. A
  // record without a host throws, as checked below.
  const WaiterConnection bare = WaiterConnection::fromJson(Json::parse(R"({"host":"10.0.0.5"})"));
  EXPECT_EQ(bare.port, 8737);
  EXPECT_EQ(bare.shop, QStringLiteral("Morvado"));
  EXPECT_FALSE(bare.waiter);
  const WaiterConnection named = bare.withWaiter(QStringLiteral("Ravi"));
  EXPECT_EQ(jsonText(named.toJson()), QStringLiteral(R"({"host":"10.0.0.5","port":8737,"shop":"Morvado","waiter":"Ravi"})"));
  // A cleared waiter disappears from the JSON instead of being written as null.
  EXPECT_EQ(jsonText(named.withWaiter(std::nullopt).toJson()),
            QStringLiteral(R"({"host":"10.0.0.5","port":8737,"shop":"Morvado"})"));
  EXPECT_THROW(WaiterConnection::fromJson(Json::parse(R"({"port":1})")), JsonFieldError);

  const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
  QSet<QString> ids;
  for (int i = 0; i < 50; ++i) {
    const QString id = newWaiterOrderId();
    EXPECT_TRUE(hex.match(id).hasMatch()) << id.toStdString();
    ids.insert(id);
  }
  // The set drops duplicates, so a size of 50 means that no id came up twice.
  EXPECT_EQ(ids.size(), 50);
}

class WaiterPhoneStoredConnection : public WaiterPhoneTest {};

TEST_F(WaiterPhoneStoredConnection, AnEarlierFormsTokenMovesToTheSecureStoreAndNoTokenMeansNoConnection) {
  start();
  auto preferences = phonePreferences();
  // This case has to come first, while the secure store holds no token; the next step puts one
  // there.
  await(preferences->setString(QStringLiteral("waiter_connection_v1"), QStringLiteral(R"({"host":"10.0.0.5"})")));
  EXPECT_FALSE(await(WaiterConnection::load(preferences, phoneSecureStorage()))) << "no token anywhere";

  // The earlier form kept the token inside the preferences entry. Loading it returns the token,
  // moves it to the secure store and rewrites the entry without it.
  await(preferences->setString(QStringLiteral("waiter_connection_v1"),
                               QStringLiteral(R"({"host":"10.0.0.5","shop":"Anna's","token":"abc123"})")));
  const std::optional<WaiterConnection> moved = await(WaiterConnection::load(preferences, phoneSecureStorage()));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->token, QStringLiteral("abc123"));
  EXPECT_EQ(moved->shop, QStringLiteral("Anna's"));
  EXPECT_FALSE(preferences->getString(QStringLiteral("waiter_connection_v1"))->contains(QStringLiteral("abc123")));
  EXPECT_TRUE(secureStoreText().contains(QStringLiteral("abc123")));

  // Unreadable JSON counts as no connection and must not throw.
  await(preferences->setString(QStringLiteral("waiter_connection_v1"), QStringLiteral("{not json")));
  EXPECT_FALSE(await(WaiterConnection::load(preferences, phoneSecureStorage())));

  // Saving nullopt clears both places, the preferences entry and the token.
  await(WaiterConnection::save(preferences, phoneSecureStorage(), std::nullopt));
  EXPECT_FALSE(preferences->containsKey(QStringLiteral("waiter_connection_v1")));
  EXPECT_FALSE(secureStoreText().contains(QStringLiteral("abc123")));
}

}  // namespace
}  // namespace morvado::testing
