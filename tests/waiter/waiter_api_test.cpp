// The waiter server's HTTP API as phones and kitchen screens meet it: the open
// routes and the two gates, pairing and its limit, sign-in and its limit,
// request bodies and the replies to what is wrong with them.
#include "core/database/generated/staff_users_table.h"
#include "core/utils/background.h"
#include "features/staff/data/staff_pin.h"
#include "features/staff/data/staff_settings.h"
#include "waiter/waiter_fixture.h"

#include <QTcpSocket>

#include <chrono>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class WaiterApiTest : public WaiterTest {
 protected:
  // start() runs before each test body, so the tests send their requests straight away.
  void SetUp() override { start(); }

  // Sends the code as text and without a `from`, so repeated calls count against one and the same
  // address.
  HttpAnswer pairFrom(const QByteArray& code) {
    return post("/api/pair", {{"code", code.toStdString()}, {"device", "Phone"}});
  }
  // The next six-digit code after the right one, wrapping at the top so that it keeps six digits:
  // 482913 gives 482914, and 999999 gives 100000. It can never equal the right code.
  QByteArray wrongCode() {
    return QByteArray::number((state().pairingCode.toInt() - 100000 + 1) % 900000 + 100000);
  }
  void addStaff(const QString& name, const QString& pin) {
    // The PIN is hashed in a background job and awaited, because the row stores the hash and not
    // the PIN.
    const QString hash = await(runInBackground([pin] { return hashStaffPin(pin); }));
    await(db()->insert(db()->staffUsers(), StaffUsersCompanion::insert(name, hash, {.isActive = true})));
  }
};

// Each row is one request with no phone, a phone still waiting, an approved phone or a token
// nobody was given. The same unknown path answers 403 to the waiting phone and 404 to the approved
// one, so approval is checked before the path is. HEAD on an open page meets the token gate with
// 401, and a method in lower case is a bad request.
TEST_F(WaiterApiTest, OpenRoutesGatesAndUnknownPathsAnswerAsTheTableSays) {
  const QString pending = pair();
  const QString approved = pairApproved();
  struct Case {
    QByteArray method;
    QByteArray target;
    QString token;
    int status;
    const char* contains;
  };
  const Case cases[] = {
      {"GET", "/", {}, 200, "Morvado Waiter"},
      {"GET", "/?code=123456", {}, 200, "Morvado Waiter"},
      {"GET", "/waiter", {}, 200, "Morvado Waiter"},
      {"GET", "/index.html", {}, 200, "Morvado Waiter"},
      {"GET", "/kitchen/", {}, 200, "Kitchen · Morvado"},
      {"GET", "/manifest.webmanifest", {}, 200, "\"short_name\": \"Waiter\""},
      {"GET", "/api/info", {}, 200, "\"app\":\"morvado-waiter\""},
      {"HEAD", "/", {}, 401, ""},
      {"GET", "/api/status", {}, 401, ""},
      {"GET", "/api/menu", QStringLiteral("0123456789abcdef0123456789abcdef"), 401, ""},
      {"GET", "/api/status", pending, 200, "{\"approved\":false,\"waiter\":null}"},
      {"GET", "/api/elsewhere", pending, 403, "{\"error\":\"Waiting for the counter to accept this phone.\",\"pending\":true}"},
      {"GET", "/api/elsewhere", approved, 404, "{\"error\":\"Not found\"}"},
      {"get", "/api/info", {}, 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method.toStdString() + " " + c.target.toStdString());
    QList<QPair<QByteArray, QByteArray>> headers;
    // A row without a token sends no token header at all, which differs from sending an unknown
    // one.
    if (!c.token.isEmpty()) headers.append({"x-morvado-token", c.token.toUtf8()});
    const HttpAnswer reply = sendHttp(port(), c.method, c.target, {}, headers);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(reply.body.contains(c.contains)) << reply.body.left(200).toStdString();
  }
  const HttpAnswer page = get("/");
  EXPECT_EQ(page.header("cache-control"), "no-store");
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(get("/manifest.webmanifest").header("content-type"), "application/manifest+json");
  EXPECT_EQ(get("/api/info").header("content-type"), "application/json; charset=utf-8");
  // The body tells the phone to pair again, where a phone that is merely waiting gets another
  // message.
  EXPECT_EQ(get("/api/status", QStringLiteral("0123456789abcdef0123456789abcdef")).body,
            R"({"error":"This phone is not paired. Pair it again."})");
  EXPECT_TRUE(get("/api/info").header("access-control-allow-origin").isEmpty()) << "no other origin is let in";
}

TEST_F(WaiterApiTest, PairingHandsOutTheTokenOnceAndKeepsOnlyItsDigest) {
  // The name is two spaces and 61 letters. Trimming comes before the cut, which gives 60 letters;
  // cutting to 60 first would leave 58.
  const HttpAnswer reply = post("/api/pair", {{"code", state().pairingCode.toInt()}, {"device", "  " + std::string(61, 'x')}});
  ASSERT_EQ(reply.status, 200) << "a code sent as a number counts by its digits";
  // Reading a key from a const JSON value needs the key to exist, so the status is asserted before
  // the body is read.
  const Json body = reply.json();
  const std::string token = body["token"];
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromStdString(token)).hasMatch());
  EXPECT_EQ(body["approved"], false);
  EXPECT_EQ(body["app"], "morvado-waiter");
  ASSERT_EQ(state().devices.size(), 1u);
  const WaiterDevice& device = state().devices[0];
  EXPECT_EQ(device.name, QString(60, QLatin1Char('x')));
  // The stored digest is compared with one made afresh from the token that was handed out.
  EXPECT_EQ(device.tokenHash, waiterTokenHash(QString::fromStdString(token)));
  EXPECT_EQ(device.ip, QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(device.approved);
  // Runs what is still queued in the event loop before the file is read.
  settle();
  QFile stored(folder.preferencesFile());
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_FALSE(stored.readAll().contains(QByteArray::fromStdString(token))) << "the token itself is never stored";

  // A name of spaces alone is empty once trimmed and falls back to a default.
  post("/api/pair", {{"code", state().pairingCode.toStdString()}, {"device", "   "}});
  EXPECT_EQ(state().devices.back().name, QStringLiteral("Phone"));
}

// The hold is tested at both sides of its end: at 299 seconds the right code is still refused, and
// at 300 it is taken. The tries refused with 429 in between do not lengthen the hold, or the last
// one would fail too.
TEST_F(WaiterApiTest, FiveWrongCodesHoldTheAddressBackForFiveMinutes) {
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const HttpAnswer reply = pairFrom(wrongCode());
    EXPECT_EQ(reply.status, 403) << attempt;
    EXPECT_EQ(reply.body, R"({"error":"Wrong pairing code."})");
  }
  const HttpAnswer heldBack = pairFrom(state().pairingCode.toUtf8());
  EXPECT_EQ(heldBack.status, 429) << "even the right code";
  EXPECT_EQ(heldBack.body, R"({"error":"Too many wrong codes. Wait 5 minutes."})");
  clock->advance(299s);
  EXPECT_EQ(pairFrom(state().pairingCode.toUtf8()).status, 429);
  clock->advance(1s);
  EXPECT_EQ(pairFrom(state().pairingCode.toUtf8()).status, 200);
  // One device in all: the right codes sent during the hold paired nothing.
  EXPECT_TRUE(state().devices.size() == 1u);
}

TEST_F(WaiterApiTest, ARightCodeClearsTheWrongOnesBeforeIt) {
  for (int attempt = 1; attempt <= 4; ++attempt) EXPECT_EQ(pairFrom(wrongCode()).status, 403);
  EXPECT_EQ(pairFrom(state().pairingCode.toUtf8()).status, 200);
  // If the right code had not cleared the count, the first of these would be the fifth wrong one,
  // and the right code after them would get 429.
  for (int attempt = 1; attempt <= 4; ++attempt) EXPECT_EQ(pairFrom(wrongCode()).status, 403);
  EXPECT_EQ(pairFrom(state().pairingCode.toUtf8()).status, 200);
}

TEST_F(WaiterApiTest, NameSignInIsTrimmedAndCutAndStoredOnTheDevice) {
  const QString token = pairApproved();
  EXPECT_EQ(post("/api/login", {{"name", "   "}}, token).body, R"({"error":"Enter your name."})");
  // Trimmed first and cut afterwards: 41 letters become 40. Cutting to 40 with the two leading
  // spaces still there would leave 38.
  const HttpAnswer reply = post("/api/login", {{"name", "  " + std::string(41, 'r') + " "}}, token);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json()["waiter"], std::string(40, 'r'));
  EXPECT_EQ(get("/api/status", token).json()["waiter"], std::string(40, 'r'));
  // The name is read again after a restart, so it has to come from what was stored and not from
  // memory.
  restart();
  EXPECT_EQ(state().devices[0].waiter, QString(40, QLatin1Char('r'))) << "the sign-in is stored";
}

// The steps build on each other, since failures add up through the whole test. The name-only try
// and the two wrong PINs make three before the first hold of 5 seconds; one more after it brings a
// hold of 10. Adding or removing a try shifts the holds that follow.
TEST_F(WaiterApiTest, PinSignInTakesOnlyAPinAndHoldsBackGuessingByPhoneAndByAddress) {
  addStaff(QStringLiteral("Meena"), QStringLiteral("4321"));
  // PIN sign-in is switched on only after a staff member with a PIN exists.
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  const QString token = pairApproved();
  EXPECT_EQ(get("/api/info").json()["requiresPin"], true);
  EXPECT_EQ(post("/api/login", {{"name", "Meena"}}, token).body, R"({"error":"Wrong PIN."})");
  const HttpAnswer right = post("/api/login", {{"pin", " 4321 "}}, token);
  ASSERT_EQ(right.status, 200);
  EXPECT_EQ(right.json()["waiter"], "Meena");

  for (int attempt = 1; attempt <= 2; ++attempt) EXPECT_EQ(post("/api/login", {{"pin", "1111"}}, token).status, 403);
  const HttpAnswer heldBack = post("/api/login", {{"pin", "4321"}}, token);
  EXPECT_EQ(heldBack.status, 429) << "a right PIN between the guesses cleared nothing";
  EXPECT_EQ(heldBack.body, R"({"error":"Too many wrong PINs. Try again in 5 s."})");
  // A newly paired phone has no failures of its own, so a 429 here can only come from the address
  // it shares.
  const QString sameAddress = pairApproved(QStringLiteral("Second phone"));
  EXPECT_EQ(post("/api/login", {{"pin", "4321"}}, sameAddress).status, 429) << "the address is held back too";
  // Another loopback address stands for a phone elsewhere; it is paired and signs in from there,
  // while the first address is still held back.
  const QHostAddress elsewhere(QStringLiteral("127.0.0.2"));
  const QString otherPhone = pairApproved(QStringLiteral("Third phone"), elsewhere);
  EXPECT_EQ(post("/api/login", {{"pin", "4321"}}, otherPhone, elsewhere).status, 200) << "another phone elsewhere";

  clock->advance(5s);
  // The hold is over, so this guess is looked at and answered 403. It then starts the next hold,
  // which is twice as long.
  EXPECT_EQ(post("/api/login", {{"pin", "1111"}}, token).status, 403);
  EXPECT_EQ(post("/api/login", {{"pin", "4321"}}, token).body, R"({"error":"Too many wrong PINs. Try again in 10 s."})");
  clock->advance(10s);
  EXPECT_EQ(post("/api/login", {{"pin", "4321"}}, token).status, 200);
}

TEST_F(WaiterApiTest, BodiesAreCappedAndMustBeOneJsonObject) {
  const QString token = pairApproved();
  // Ends after the token header without the blank line, so that each request below can add its own
  // length or encoding.
  const QByteArray head = "POST /api/orders HTTP/1.1\r\nhost: x\r\nx-morvado-token: " + token.toUtf8() + "\r\n";
  // One byte more than 256 KiB is declared and no body follows. A server that waited for the body
  // would leave the client without a reply until its time is up.
  const HttpAnswer declared = sendRawHttp(port(), head + "content-length: 262145\r\n\r\n");
  EXPECT_EQ(declared.status, 413) << "answered without waiting for the body";
  EXPECT_EQ(declared.body, R"({"error":"Request too large."})");
  // A chunked body declares no total, so its size shows only as it arrives. The chunk size is in
  // hex: 40001 is 262145, the same size as above.
  const HttpAnswer chunked =
      sendRawHttp(port(), head + "transfer-encoding: chunked\r\n\r\n40001\r\n" + QByteArray(262145, ' ') + "\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 413);

  struct Case {
    QByteArray body;
    int status;
    const char* reply;
  };
  // The first two rows fail as a whole body: an array, and an object that breaks off. The next two
  // are objects with lines of the wrong kind, a number and an item id sent as text. The last holds
  // a byte pair that is not UTF-8, since C3 must be followed by a continuation byte and 28 is
  // none; it is answered with 500.
  const Case cases[] = {
      {"[]", 400, R"({"error":"Bad request."})"},
      {"{\"orderId\": ", 400, R"({"error":"Bad request."})"},
      {"{\"lines\": 5}", 400, R"({"error":"Bad order."})"},
      {"{\"lines\": [{\"itemId\": \"7\", \"qty\": 1}]}", 400, R"({"error":"Bad order."})"},
      {"{}", 400, R"({"error":"The order is empty."})"},
      {"{\"note\": \"\xC3\x28\"}", 500, R"({"error":"The register could not handle this request."})"},
  };
  for (const Case& c : cases) {
    const HttpAnswer reply = postRaw("/api/orders", c.body, token);
    EXPECT_EQ(reply.status, c.status) << c.body.toStdString();
    EXPECT_EQ(reply.body, c.reply) << c.body.toStdString();
  }
  // Percent escapes that break off after one digit or hold a sign in place of a digit.
  for (const QByteArray broken : {"t%2", "t%+1", "t%1"}) {
    EXPECT_EQ(get("/api/tables/" + broken, token).status, 500) << "a broken table id: " << broken.toStdString();
  }
  // %31 is the digit 1, so a well-formed escape is decoded and finds table t1.
  EXPECT_EQ(get("/api/tables/t%31", token).json()["name"], "Table 1");
  EXPECT_EQ(sendRawHttp(port(), "NONSENSE\r\n\r\n").status, 400);
}

TEST_F(WaiterApiTest, KeepAliveRequestsShareOneConnectionInOrder) {
  const QString token = pairApproved();
  const QByteArray one = "GET /api/status HTTP/1.1\r\nhost: x\r\nx-morvado-token: " + token.toUtf8() + "\r\n\r\n";
  const QByteArray last = "GET /api/info HTTP/1.1\r\nhost: x\r\nconnection: close\r\n\r\n";
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port());
  ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // All three requests go out in one write, so the server holds the second and third before it has
  // answered the first. Only the last asks for the connection to be closed.
  socket.write(one + one + last);
  QByteArray received;
  ASSERT_TRUE(waitUntil([&] {
    // Read before the state is looked at, so that bytes which came together with the close still
    // count.
    received += socket.readAll();
    return socket.state() == QAbstractSocket::UnconnectedState || received.count("HTTP/1.1 200 OK") == 3;
  }));
  EXPECT_EQ(received.count("HTTP/1.1 200 OK"), 3);
  // The closing quote in the second pattern keeps it from matching inside "approved".
  EXPECT_LT(received.indexOf("\"approved\""), received.indexOf("\"app\"")) << "answered in the order asked";
}

TEST_F(WaiterApiTest, TheKitchenStatusTakesOnlyKnownStatuses) {
  const QString token = pairApproved();
  // An unknown status and a missing id are bad requests, while an id of the wrong type gets 500.
  EXPECT_EQ(post("/api/kitchen/status", {{"id", 1}, {"status", "cancelled"}}, token).body, R"({"error":"Bad request."})");
  EXPECT_EQ(post("/api/kitchen/status", {{"status", "ready"}}, token).status, 400);
  EXPECT_EQ(post("/api/kitchen/status", {{"id", "1"}, {"status", "ready"}}, token).status, 500);
  // This test places no order, yet an id that belongs to none is answered with ok.
  EXPECT_EQ(post("/api/kitchen/status", {{"id", 99}, {"status", "ready"}}, token).body, R"({"ok":true})");
}

}  // namespace
}  // namespace morvado::testing
