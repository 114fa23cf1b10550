// The floor of bench/waiter_tables_load.sh: the simplest fast answer to a
// phone's request, on a Qt event loop as the register serves its phones. A
// QTcpServer on 127.0.0.1 that reads each request up to the end of its head and
// writes back the same bytes every time (the waiter server's whole reply to
// GET /api/tables, taken by the script), keeping the connection open.
//
//   build/bench/waiter_static_responder <reply file>
//
// Its first line: "static responder at http://127.0.0.1:<port>/". SIGTERM or
// SIGINT ends it (so callgrind writes its counts).
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStop(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: waiter_static_responder <reply file>\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray reply = file.readAll();
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0) return 1;
  std::signal(SIGTERM, onStop);
  std::signal(SIGINT, onStop);
  QSocketNotifier stopping(stopPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopping, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });

  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  QObject::connect(&server, &QTcpServer::newConnection, [&server, &reply] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto pending = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending, &reply] {
        *pending += socket->readAll();
        qsizetype end = 0;
        while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
          pending->remove(0, end + 4);
          socket->write(reply);
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  std::printf("static responder at http://127.0.0.1:%u/\n", server.serverPort());
  std::fflush(stdout);
  return QCoreApplication::exec();
}
