// HttpServer: a small HTTP/1.1 server on a QTcpServer, on the UI event loop.
// Each connection reads its requests with HttpRequestParser and hands them, one
// at a time, to the handler coroutine; keep-alive and pipelining are kept, a
// malformed stream gets 400 and is closed, a body over the cap is never read.
//
//   HttpServer server([](IncomingHttpRequest request) { return answer(std::move(request)); }, clock, 262144);
//   if (!server.listen(QHostAddress::AnyIPv4, 8737)) AppLog::w(server.errorString());
//
// The LAN is untrusted, so a client cannot hold the service: each part of a
// request has a deadline of its own that no trickle of bytes moves (the head
// from its first byte, the body from the end of the head, the reply from the
// end of the request, the wait for the next request from the last reply), and
// connections are capped per address and in all. A new connection past a cap
// drops the connection of that address (or any) idle the longest; with none
// idle it is refused. The cap in all stays well inside the process's file
// limit, so the register's own files and database always find a descriptor. A
// client that sends requests and leaves their replies unread is dropped once
// what it has not taken passes a cap, before its replies pile up in memory.
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/waiter/data/http_request_parser.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace morvado {

struct HttpReply {
  int status = 200;
  QByteArray contentType;
  QByteArray body;
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // beyond content type and length
};

struct HttpServerLimits {
  std::chrono::milliseconds headDeadline{10'000};  // from a request's first byte to the end of its head
  std::chrono::milliseconds bodyDeadline{30'000};  // from the end of the head to the end of the body
  std::chrono::milliseconds idleLimit{60'000};     // from a reply (or the connect) to the next request's first byte
  std::chrono::milliseconds serveDeadline{60'000};  // from the end of a request to its reply
  qint64 unsentLimit = 1024 * 1024;  // reply bytes the client has not taken, before another reply is written
  int perAddress = 16;
  int total = 256;
};

// "HTTP/1.1 404 Not Found" and the headers; no body for a HEAD request.
QByteArray serializeHttpReply(const HttpReply& reply, bool headOnly, bool closing);

class HttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<Task<HttpReply>(IncomingHttpRequest)>;

  HttpServer(Handler handler, std::shared_ptr<Clock> clock, qsizetype bodyLimit, HttpServerLimits limits = {},
             QObject* parent = nullptr);
  ~HttpServer() override;

  bool listen(const QHostAddress& address, quint16 port);
  QString errorString() const { return server_.errorString(); }
  QAbstractSocket::SocketError serverError() const { return server_.serverError(); }
  bool isListening() const { return server_.isListening(); }
  quint16 port() const { return server_.serverPort(); }
  // Stops listening and drops every open connection; replies still being made go nowhere.
  void close();

 signals:
  void acceptError(const QString& error);

 private:
  class Connection;

  void acceptPending();
  // Room for one more connection from `address`: false when none could be made.
  bool makeRoomFor(const QByteArray& address);

  std::shared_ptr<Handler> handler_;
  std::shared_ptr<Clock> clock_;
  qsizetype bodyLimit_;
  HttpServerLimits limits_;
  QTcpServer server_;
  QObject connections_;  // the parent of every open connection, and of nothing else
  Subscription deadlines_;
};

}  // namespace morvado
