// The waiter service's life on the register: what it loads, starting and
// stopping, a busy port, discovery, and the devices and orders it keeps.
#include "core/utils/json_text.h"
#include "support/posctl_run.h"
#include "waiter/waiter_fixture.h"

#include <QProcess>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace morvado::testing {
namespace {

using Json = nlohmann::ordered_json;

// Reads what is on disk, not what the notifier holds, so a test must settle() first to let pending
// writes finish. A file that cannot be opened gives an empty object, and text that does not parse
// gives a discarded value instead of an exception.
Json storedPreferences(const TempAppFolder& folder) {
  QFile file(folder.preferencesFile());
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// A code as found in the preferences, and whether it must survive loading.
struct StoredCode {
  const char* stored;
  bool kept;
};

class StoredPairingCode : public WaiterTest, public ::testing::WithParamInterface<StoredCode> {};

// Length is the only test for a stored code: "ab cd!" is kept although it has letters and a space,
// while five or seven digits are replaced. A new code has six digits and does not begin with 0.
TEST_P(StoredPairingCode, OnlyACodeOfSixCharactersIsKept) {
  restartWith({{"waiter_pairing_code", GetParam().stored}});
  const QString code = state().pairingCode;
  if (GetParam().kept) {
    EXPECT_EQ(code, QString::fromUtf8(GetParam().stored));
  } else {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(code).hasMatch()) << code.toStdString();
    settle();
    EXPECT_EQ(storedPreferences(folder)["waiter_pairing_code"], code.toStdString()) << "written back at once";
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, StoredPairingCode,
                         ::testing::Values(StoredCode{"12345", false}, StoredCode{"1234567", false},
                                           StoredCode{"123456", true}, StoredCode{"ab cd!", true}));

class WaiterServer : public WaiterTest {
 protected:
  // The device list is stored as JSON text inside a string preference, not as a nested array, so
  // it is turned into text first.
  void restartWithDevices(const Json& devices) {
    restartWith({{"waiter_devices_v1", jsonText(devices).toStdString()}});
  }
};

TEST_F(WaiterServer, AStoreInTheEarlierFormIsRewrittenAndADamagedOneGivesNoDevice) {
  restartWithDevices(Json::array({{{"token", "0123456789abcdef0123456789abcdef"}, {"name", "Old phone"}}}));
  ASSERT_EQ(state().devices.size(), 1u);
  EXPECT_TRUE(state().devices[0].approved);
  settle();
  const std::string stored = storedPreferences(folder)["waiter_devices_v1"];
  // The closing quote is part of the search, otherwise the new key "tokenHash" would match as
  // well.
  EXPECT_EQ(stored.find("\"token\""), std::string::npos) << stored;
  EXPECT_NE(stored.find(waiterTokenHash(QStringLiteral("0123456789abcdef0123456789abcdef")).toStdString()),
            std::string::npos);
  start();
  // The phone still sends its plain token, which the server has to match against the digest it now
  // keeps.
  EXPECT_EQ(get("/api/status", QStringLiteral("0123456789abcdef0123456789abcdef")).status, 200)
      << "the old token still opens the door";

  // One unreadable record drops the whole list, the well-formed "aa" included.
  restartWithDevices(Json::array({{{"tokenHash", "aa"}}, {{"tokenHash", 5}}}));
  EXPECT_TRUE(state().devices.empty());
}

TEST_F(WaiterServer, APortTakenByAnotherProgramLeavesItFailedUntilStopped) {
  // Holds the port until the test ends, so the start below is bound to fail.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
  restartOn(other.serverPort());
  // A failed start still completes, and the failure is read from state().
  await(server()->start());
  EXPECT_FALSE(state().running);
  EXPECT_EQ(state().error.value_or(QString()),
            QStringLiteral("Port %1 is busy. Close any other copy of Morvado and try again.").arg(other.serverPort()));
  await(server()->setEnabled(false));
  EXPECT_FALSE(state().running);
  EXPECT_FALSE(state().error) << "stopping clears the failure";
  EXPECT_FALSE(state().enabled);
}

TEST_F(WaiterServer, TheSwitchIsStoredAndStartsAndStopsTheListener) {
  await(server()->setEnabled(true));
  ASSERT_TRUE(state().running);
  // Kept from before the stop, so the later request goes to the port that was really in use.
  // Status 0 there means that no HTTP answer came.
  const quint16 bound = port();
  EXPECT_EQ(get("/api/info").status, 200);
  await(server()->setEnabled(false));
  EXPECT_FALSE(state().running);
  EXPECT_EQ(sendHttp(bound, "GET", "/api/info").status, 0) << "nobody listens any more";
  restart();
  EXPECT_FALSE(state().enabled);
  await(server()->setEnabled(true));
  restart();
  EXPECT_TRUE(state().enabled);
  // Acts on the switch as read back from the preferences, which was last stored as on.
  await(server()->startIfEnabled());
  EXPECT_TRUE(state().running);
}

TEST_F(WaiterServer, DiscoveryAnswersOnlyTheExactQuestionWithTheInfoRecord) {
  // A shop name of spaces counts as none, so the answer below carries "Morvado" instead.
  restartWith({{"shop_name", "   "}});
  start();
  const quint16 discovery = server()->discoveryPort().value_or(0);
  ASSERT_NE(discovery, 0);
  QUdpSocket phone;
  ASSERT_TRUE(phone.bind(QHostAddress::LocalHost, 0));
  // Gives an empty array when nothing arrives within 1.5 seconds, so silence can be checked like
  // an answer. Each refused question costs that whole wait.
  const auto ask = [&](const QByteArray& question) {
    phone.writeDatagram(question, QHostAddress::LocalHost, discovery);
    // The answer to an earlier question would have come before this one's.
    return waitUntil([&] { return phone.hasPendingDatagrams(); }, 1500) ? phone.receiveDatagram().data() : QByteArray();
  };
  // Spaces and line ends around the question are tolerated. A change of case or one more letter is
  // not.
  const QByteArray answer = ask(" TPUQZSE_EKWQZK_XVQYCJNO\n");
  const Json info = Json::parse(answer.toStdString(), nullptr, false);
  // The port in the answer is the HTTP one, which the phone needs next, not the discovery port it
  // has just asked.
  EXPECT_EQ(jsonText(info).toStdString(), R"({"app":"morvado-waiter","protocol":1,"shop":"Morvado","port":)" +
                                              std::to_string(port()) + R"(,"requiresPin":false})");
  EXPECT_TRUE(ask("tpuqzse_ekwqzk_xvqycjno").isEmpty());
  EXPECT_TRUE(ask("TPUQZSE_EKWQZK_XVQYCJNOX").isEmpty());
}

TEST_F(WaiterServer, ApprovingRevokingAndANewCodeKeepTheStoredListInStep) {
  start();
  const QString first = pair(QStringLiteral("First"));
  const QString second = pair(QStringLiteral("Second"));
  // Copied now, because revoking changes the list it comes from.
  const QString firstHash = state().devices[0].tokenHash;
  await(server()->approve(firstHash));
  // An unknown digest must leave both devices in place.
  await(server()->revoke(QStringLiteral("no such device")));
  ASSERT_EQ(state().devices.size(), 2u);
  EXPECT_TRUE(state().devices[0].approved);
  EXPECT_FALSE(state().devices[1].approved);
  const QString code = state().pairingCode;
  await(server()->regenerateCode());
  EXPECT_NE(state().pairingCode, code);
  EXPECT_EQ(get("/api/menu", first).status, 200) << "paired devices keep working with a new code";
  await(server()->revoke(firstHash));
  EXPECT_EQ(get("/api/status", first).status, 401);

  // The list is read back from the preferences, so it shows that the revoked phone was removed
  // there too.
  restart();
  ASSERT_EQ(state().devices.size(), 1u);
  EXPECT_EQ(state().devices[0].name, QStringLiteral("Second"));
  EXPECT_FALSE(state().devices[0].lastSeen) << "last seen is of this run only";
  EXPECT_FALSE(state().pairingCode.isEmpty());
}

TEST_F(WaiterServer, TheRecentOrdersKeepTheNewestThirty) {
  // One more than the list holds. The newest goes to the front, so after 31 orders Table 1 has
  // fallen off and Table 2 is last.
  for (int order = 1; order <= 31; ++order) {
    server()->recordOrder({.table = QStringLiteral("Table %1").arg(order), .itemCount = 1});
  }
  ASSERT_EQ(state().recent.size(), 30u);
  EXPECT_EQ(state().recent.front().table, QStringLiteral("Table 31"));
  EXPECT_EQ(state().recent.back().table, QStringLiteral("Table 2"));
}

// Phones that leave the Wi-Fi mid-request leave their sockets behind; after a minute without a byte they are closed.
TEST_F(WaiterServer, AConnectionQuietForAMinuteIsClosedAndOneInUseStays) {
  start();
  QTcpSocket quiet;
  QTcpSocket halfway;
  QTcpSocket inUse;
  for (QTcpSocket* socket : {&quiet, &halfway, &inUse}) socket->connectToHost(QStringLiteral("127.0.0.1"), port());
  ASSERT_EVENTUALLY(inUse.state() == QAbstractSocket::ConnectedState && halfway.state() == QAbstractSocket::ConnectedState);
  // No blank line follows the header, so the request never becomes complete and gets no reply.
  halfway.write("GET /api/info HTTP/1.1\r\nhost: x\r\n");
  const QByteArray ask = "GET /api/info HTTP/1.1\r\nhost: x\r\n\r\n";
  QByteArray answered;
  QObject::connect(&inUse, &QTcpSocket::readyRead, [&] { answered += inUse.readAll(); });
  // The buffer is emptied first, or the previous reply would satisfy the wait.
  const auto askAndWait = [&] {
    answered.clear();
    inUse.write(ask);
    ASSERT_EVENTUALLY(answered.contains("morvado-waiter"));
  };
  askAndWait();
  clock->advance(std::chrono::seconds(50));
  askAndWait();
  EXPECT_EQ(quiet.state(), QAbstractSocket::ConnectedState) << "50 seconds is not a minute";
  // That makes 70 seconds in all. The quiet socket has been silent throughout, while the one in
  // use last spoke 20 seconds ago.
  clock->advance(std::chrono::seconds(20));
  ASSERT_EVENTUALLY(quiet.state() == QAbstractSocket::UnconnectedState);
  ASSERT_EVENTUALLY(halfway.state() == QAbstractSocket::UnconnectedState);
  askAndWait();
  EXPECT_EQ(inUse.state(), QAbstractSocket::ConnectedState);
}

// Tools and tests read where the server is from its first line, also when the discovery port is taken
// (by a running register, or by another test).
TEST(WaiterServeCommand, TheAddressAndCodeLineComesFirstAlsoWhenTheDiscoveryPortIsTaken) {
  TempAppFolder folder;
  QUdpSocket taken;
  // DontShareAddress keeps the tool from binding the same port beside this socket, so its
  // discovery has to fail.
  ASSERT_TRUE(taken.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
  QProcess serve;
  serve.start(posctlTool(), {QStringLiteral("waiter-serve"), folder.path() + QStringLiteral("/cartello.sqlite"),
                             QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--discovery-port"),
                             QString::number(taken.localPort())});
  // Also ends when the tool exits, so a failed launch shows at once and not after a minute.
  ASSERT_TRUE(waitUntil([&] { return serve.canReadLine() || serve.state() == QProcess::NotRunning; }, 60000));
  const QString first = QString::fromUtf8(serve.readLine());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^waiter server at http://[0-9.]+:[0-9]+/ pairing code [0-9]{6}\n$"))
                  .match(first)
                  .hasMatch())
      << first.toStdString();
  // The tool runs until told to stop on its standard input. Exit code 0 then shows that the taken
  // discovery port was only a warning.
  serve.write("quit\n");
  ASSERT_TRUE(waitUntil([&] { return serve.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(serve.exitCode(), 0);
  EXPECT_TRUE(serve.readAllStandardError().contains("Waiter discovery unavailable")) << "the warning goes to stderr";
}

}  // namespace
}  // namespace morvado::testing
