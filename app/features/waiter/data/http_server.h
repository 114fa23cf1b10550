// HttpServer: a small HTTP/1.1 server on a QTcpServer, on the UI event loop.
// Each connection reads its requests with HttpRequestParser and hands them, one
// at a time, to the handler coroutine; keep-alive and pipelining are kept, a
// malformed stream gets 400 and is closed, a body over the cap is never read.
//
//   HttpServer server([](IncomingHttpRequest request) { return answer(std::move(request)); }, clock, 262144);
//   if (!server.listen(QHostAddress::AnyIPv4, 8737)) AppLog::w(server.errorString());
//
// Connections idle for a minute are closed, so phones that left the Wi-Fi
// leave no socket behind.
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/waiter/data/http_request_parser.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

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

// "HTTP/1.1 404 Not Found" and the headers; no body for a HEAD request.
QByteArray serializeHttpReply(const HttpReply& reply, bool headOnly, bool closing);

class HttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<Task<HttpReply>(IncomingHttpRequest)>;

  HttpServer(Handler handler, std::shared_ptr<Clock> clock, qsizetype bodyLimit, QObject* parent = nullptr);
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

  std::shared_ptr<Handler> handler_;
  std::shared_ptr<Clock> clock_;
  qsizetype bodyLimit_;
  QTcpServer server_;
  QObject connections_;  // the parent of every open connection, and of nothing else
  Subscription idleSweep_;
};

}  // namespace morvado
