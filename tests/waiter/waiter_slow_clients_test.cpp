// Clients on the shop's Wi-Fi that would hold the waiter service: bytes
// trickled to keep a request open, connections opened and left, hundreds of
// them, replies asked for and never read. Real sockets on loopback against
// deadlines made short for the test, on the fake clock; other phones must
// still be answered.
#include "core/utils/completer.h"
#include "waiter/waiter_fixture.h"

#include <QDir>
#include <QTcpSocket>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// A connection from `from` to `port` the server has taken.
std::unique_ptr<QTcpSocket> connectTo(quint16 port, const QHostAddress& from) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->bind(from);
  socket->connectToHost(QStringLiteral("127.0.0.1"), port);
  waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 10000);
  QCoreApplication::processEvents();
  return socket;
}

bool stillOpen(const QTcpSocket& socket) {
  QCoreApplication::processEvents();
  return socket.state() == QAbstractSocket::ConnectedState;
}

int openOf(const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
  int count = 0;
  for (const auto& socket : sockets) count += stillOpen(*socket) ? 1 : 0;
  return count;
}

class SlowClients : public WaiterTest {
 protected:
  void SetUp() override {
    restartWith(HttpServerLimits{.headDeadline = 2s, .bodyDeadline = 3s, .idleLimit = 5s, .perAddress = 8, .total = 20});
    start();
  }

  std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& from) { return connectTo(port(), from); }
  // On loopback the bytes are the server's once written: one turn of the loop reads them.
  static void send(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  static bool open(const QTcpSocket& socket) { return stillOpen(socket); }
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

// Requests sent on and on while their replies stay unread would pile the replies up in the register's memory.
TEST_F(SlowClients, AClientThatLeavesItsRepliesUnreadIsDroppedBeforeTheyPileUp) {
  std::unique_ptr<QTcpSocket> socket = connectFrom(QHostAddress(QHostAddress::LocalHost));
  socket->setReadBufferSize(4096);  // the client reads nothing beyond this
  const QByteArray page = QByteArray("GET / HTTP/1.1\r\nhost: x\r\n\r\n").repeated(50);  // 50 pages, 32 KB each
  int sent = 0;
  for (; sent < 40 && open(*socket); ++sent) {
    send(*socket, page);
    QCoreApplication::processEvents();
  }
  EXPECT_LT(sent, 40) << "2,000 pages asked for, never read, and the connection still stands";
  EXPECT_FALSE(open(*socket));
  EXPECT_EQ(get("/api/info").status, 200);
}

// A handler that never answers (a printer that hangs the order, a wait gone wrong) must not hold its connection.
TEST(SlowReplies, ARequestNotAnsweredWithinItsDeadlineLosesItsConnection) {
  auto clock = std::make_shared<FakeClock>();
  Completer<HttpReply> answer;
  HttpServer server([answer](IncomingHttpRequest) { return answer.task(); }, clock, 1024,
                    {.serveDeadline = std::chrono::seconds(4)});
  ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
  std::unique_ptr<QTcpSocket> socket = connectTo(server.port(), QHostAddress(QHostAddress::LocalHost));
  socket->write("GET /slow HTTP/1.1\r\nhost: x\r\n\r\n");
  socket->flush();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  clock->advance(std::chrono::seconds(3));
  EXPECT_TRUE(stillOpen(*socket)) << "within its deadline";
  clock->advance(std::chrono::seconds(2));
  ASSERT_EVENTUALLY(!stillOpen(*socket));
  answer.complete(HttpReply{.status = 200, .body = "late"});  // goes nowhere
  QCoreApplication::processEvents();
}

// However many connections phones open, the register keeps three quarters of its file descriptors.
TEST(ConnectionCap, TheConnectionsInAllStayWithinAQuarterOfTheFileLimit) {
  struct FileLimit {
    rlimit before{};
    FileLimit() { ::getrlimit(RLIMIT_NOFILE, &before); }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
  } restored;
  const auto openFiles = static_cast<rlim_t>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
  rlimit lowered = restored.before;
  lowered.rlim_cur = std::min<rlim_t>(lowered.rlim_max, openFiles + 160);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const int cap = static_cast<int>(lowered.rlim_cur / 4);

  HttpServer server([](IncomingHttpRequest) -> Task<HttpReply> { co_return HttpReply{}; },
                    std::make_shared<FakeClock>(), 1024, {.perAddress = 4, .total = 1000});
  ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
  std::vector<std::unique_ptr<QTcpSocket>> phones;
  for (int i = 0; i < cap + 10; ++i) {
    phones.push_back(connectTo(server.port(), QHostAddress(QStringLiteral("127.0.1.%1").arg(i / 2 + 1))));
  }
  ASSERT_EVENTUALLY_EQ(openOf(phones), cap);
  EXPECT_EQ(sendHttp(server.port(), "GET", "/", {}, {}).status, 200) << "the newest is served";
}

}  // namespace
}  // namespace morvado::testing
