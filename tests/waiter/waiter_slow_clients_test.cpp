// Clients on the shop's Wi-Fi that would hold the waiter service: bytes
// trickled to keep a request open, connections opened and left, hundreds of
// them. Real sockets on loopback against deadlines made short for the test, on
// the fake clock; other phones must still be answered.
#include "waiter/waiter_fixture.h"

#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <vector>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

class SlowClients : public WaiterTest {
 protected:
  void SetUp() override {
    restartWith(HttpServerLimits{.headDeadline = 2s, .bodyDeadline = 3s, .idleLimit = 5s, .perAddress = 8, .total = 20});
    start();
  }

  // A connection from `from` the server has taken.
  std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& from) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(from);
    socket->connectToHost(QStringLiteral("127.0.0.1"), port());
    waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 10000);
    QCoreApplication::processEvents();
    return socket;
  }
  // On loopback the bytes are the server's once written: one turn of the loop reads them.
  static void send(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  static bool open(const QTcpSocket& socket) {
    QCoreApplication::processEvents();
    return socket.state() == QAbstractSocket::ConnectedState;
  }
};

TEST_F(SlowClients, EachPartOfARequestHasADeadlineThatTrickledBytesDoNotMove) {
  struct Case {
    const char* what;
    QByteArray first;   // sent at once
    QByteArray trickle;  // then one of these each second
    std::chrono::milliseconds deadline;
  };
  const Case cases[] = {
      {"a head a byte a second", "GET /api/info HTTP/1.1\r\n", "x", 2s},
      {"a body a byte a second", "POST /api/pair HTTP/1.1\r\ncontent-length: 100\r\n\r\n{", " ", 3s},
      {"blank lines before any request", "\r\n", "\r\n", 5s},
      {"nothing at all", "", "", 5s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QTcpSocket> socket = connectFrom(QHostAddress(QHostAddress::LocalHost));
    send(*socket, c.first);
    std::chrono::milliseconds passed(0);
    while (passed + 500ms < c.deadline) {
      clock->advance(500ms);
      passed += 500ms;
      if (passed % 1000ms == 0ms) send(*socket, c.trickle);
      ASSERT_TRUE(open(*socket)) << "dropped after " << passed.count() << " ms";
    }
    clock->advance(1s);
    ASSERT_EVENTUALLY(!open(*socket));
  }
  EXPECT_EQ(get("/api/info").status, 200) << "the service itself goes on";
}

TEST_F(SlowClients, AKeptAliveConnectionWaitsForItsNextRequestOnlyUntilTheIdleLimit) {
  std::unique_ptr<QTcpSocket> socket = connectFrom(QHostAddress(QHostAddress::LocalHost));
  QByteArray received;
  QObject::connect(socket.get(), &QTcpSocket::readyRead, [&] { received += socket->readAll(); });
  for (int request = 0; request < 3; ++request) {
    clock->advance(4s);
    send(*socket, "GET /api/info HTTP/1.1\r\nhost: x\r\n\r\n");
    ASSERT_EVENTUALLY(received.count("HTTP/1.1 200") == request + 1);
  }
  clock->advance(4s);
  EXPECT_TRUE(open(*socket)) << "each reply begins a new wait";
  clock->advance(2s);
  ASSERT_EVENTUALLY(!open(*socket));
}

TEST_F(SlowClients, PastTheCapsTheConnectionIdleLongestGivesWayAndPhonesAreStillServed) {
  std::vector<std::unique_ptr<QTcpSocket>> fromOne;
  for (int i = 0; i < 30; ++i) {
    fromOne.push_back(connectFrom(QHostAddress(QStringLiteral("127.0.0.2"))));
    clock->advance(10ms);  // each a little younger than the one before
  }
  const auto openOf = [](const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
    int count = 0;
    for (const auto& socket : sockets) count += open(*socket) ? 1 : 0;
    return count;
  };
  ASSERT_EVENTUALLY_EQ(openOf(fromOne), 8);
  for (int i = 22; i < 30; ++i) EXPECT_TRUE(open(*fromOne[i])) << "the newest stay: " << i;

  std::vector<std::unique_ptr<QTcpSocket>> fromMany;
  for (int host = 3; host < 40; ++host) {
    for (int i = 0; i < 4; ++i) {
      fromMany.push_back(connectFrom(QHostAddress(QStringLiteral("127.0.0.%1").arg(host))));
      clock->advance(10ms);
    }
  }
  ASSERT_EVENTUALLY_EQ(openOf(fromOne) + openOf(fromMany), 20);
  EXPECT_EQ(openOf(fromOne), 0) << "the oldest went first";
  EXPECT_EQ(get("/api/info").status, 200) << "a phone of its own address";
  EXPECT_EQ(sendHttp(port(), "GET", "/api/info", {}, {}, QHostAddress(QStringLiteral("127.0.0.2"))).status, 200);
}

}  // namespace
}  // namespace morvado::testing
