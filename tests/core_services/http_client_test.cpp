/*
 * Feeds HttpClient hand-written bytes from a loopback socket server, so the test decides exactly
 * where an answer ends. A whole answer comes back as status and body, while a truncated one must
 * throw HttpError.
 */
#include "core/services/http_client.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;

// Answers every request with `reply` as it stands, then closes the connection.
class RawServer {
 public:
  explicit RawServer(QByteArray reply) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this, reply] {
      QTcpSocket* socket = server_.nextPendingConnection();
      // The reply is captured by value because the constructor's argument is gone by the time a
      // request arrives.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
        socket->readAll();
        socket->write(reply);
        socket->disconnectFromHost();
      });
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

 private:
  QTcpServer server_;
};

TEST(HttpClient, AnAnswerCutOffInItsBodyIsAnError) {
  // The header promises 100 bytes and only ten follow before the close, so the end of the
  // connection must not pass for the end of the body.
  RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  HttpClient client(std::make_shared<testing::FakeClock>());
  EXPECT_THROW(runTaskToCompletion(client.get(server.url(), 8s)), HttpError);
}

TEST(HttpClient, AStatusOutside2xxIsAnAnswer) {
  RawServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
  HttpClient client(std::make_shared<testing::FakeClock>());
  const HttpResponse answer = runTaskToCompletion(client.get(server.url(), 8s));
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body, "gone");
}

}  // namespace
}  // namespace morvado
