#include "features/waiter/data/http_server.h"

#include <QPointer>
#include <QTcpSocket>

#include <chrono>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kIdleLimit = 60s;
constexpr auto kSweepInterval = 10s;
// Bytes read ahead of the parser; beyond this the kernel holds them back.
constexpr qint64 kReadAhead = 64 * 1024;
// What a client may still send after a reply that ends its broken stream.
constexpr qint64 kDrainLimit = 1024 * 1024;

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

QByteArray serializeHttpReply(const HttpReply& reply, bool headOnly, bool closing) {
  QByteArray bytes;
  bytes.reserve(160 + (headOnly ? 0 : reply.body.size()));
  bytes += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  if (!reply.contentType.isEmpty()) bytes += "content-type: " + reply.contentType + "\r\n";
  bytes += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.headers) bytes += name + ": " + value + "\r\n";
  if (closing) bytes += "connection: close\r\n";
  bytes += "\r\n";
  if (!headOnly) bytes += reply.body;
  return bytes;
}

class HttpServer::Connection : public QObject {
 public:
  Connection(QTcpSocket* socket, std::shared_ptr<Handler> handler, std::shared_ptr<Clock> clock, qsizetype bodyLimit,
             QObject* parent)
      : QObject(parent),
        socket_(socket),
        handler_(std::move(handler)),
        clock_(std::move(clock)),
        parser_(bodyLimit),
        lastActive_(clock_->nowMillis()) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadAhead);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString peer = socket_->peerAddress().toString();
    remoteAddress_ = peer.isEmpty() ? QByteArrayLiteral("?") : peer.toUtf8();
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
      if (draining_) {
        drain();
      } else if (!busy_) {
        pump();
      }
    });
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
  }

  bool idleSince(qint64 limitMillis) const { return (!busy_ || draining_) && lastActive_ < limitMillis; }
  void drop() {
    socket_->abort();
    deleteLater();
  }

 private:
  void pump() {
    pending_ += socket_->readAll();
    lastActive_ = clock_->nowMillis();
    switch (parser_.parse(pending_)) {
      case HttpRequestParser::Status::needMore: return;
      case HttpRequestParser::Status::malformed:
        send(HttpReply{.status = 400, .contentType = "text/plain; charset=utf-8", .body = "Bad request."}, false, true);
        return;
      case HttpRequestParser::Status::request: {
        IncomingHttpRequest request = parser_.takeRequest();
        request.remoteAddress = remoteAddress_;
        busy_ = true;
        spawn(serve(QPointer<Connection>(this), handler_, std::move(request)));
        return;
      }
    }
  }

  static Task<void> serve(QPointer<Connection> self, std::shared_ptr<Handler> handler, IncomingHttpRequest request) {
    const bool headOnly = request.method == "HEAD";
    const bool keepAlive = request.keepAlive;
    HttpReply reply{.status = 500, .contentType = "text/plain; charset=utf-8", .body = "Internal error."};
    try {
      Task<HttpReply> answering = (*handler)(std::move(request));
      reply = co_await std::move(answering);
    } catch (...) {
      // The handler answers its own failures; this only keeps the connection going.
    }
    if (!self) co_return;
    self->busy_ = false;
    self->send(reply, headOnly, !keepAlive || !self->parser_.canContinue());
  }

  void send(const HttpReply& reply, bool headOnly, bool closing) {
    socket_->write(serializeHttpReply(reply, headOnly, closing));
    lastActive_ = clock_->nowMillis();
    if (!closing) {
      if (!pending_.isEmpty() || socket_->bytesAvailable() > 0) pump();
      return;
    }
    busy_ = true;  // nothing more is read from this stream
    if (parser_.canContinue()) {
      socket_->disconnectFromHost();
      return;
    }
    // Closed with unread bytes the socket would reset and the client could lose
    // the reply: what still comes is read and dropped until the client closes.
    draining_ = true;
    pending_.clear();
    drain();
  }

  void drain() {
    drained_ += socket_->skip(socket_->bytesAvailable());
    if (drained_ > kDrainLimit) drop();
  }

  QTcpSocket* socket_;
  std::shared_ptr<Handler> handler_;
  std::shared_ptr<Clock> clock_;
  HttpRequestParser parser_;
  QByteArray pending_;
  QByteArray remoteAddress_;
  qint64 lastActive_;
  qint64 drained_ = 0;
  bool busy_ = false;
  bool draining_ = false;
};

HttpServer::HttpServer(Handler handler, std::shared_ptr<Clock> clock, qsizetype bodyLimit, QObject* parent)
    : QObject(parent),
      handler_(std::make_shared<Handler>(std::move(handler))),
      clock_(std::move(clock)),
      bodyLimit_(bodyLimit) {
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
  connect(&server_, &QTcpServer::acceptError, this,
          [this](QAbstractSocket::SocketError) { emit acceptError(server_.errorString()); });
}

HttpServer::~HttpServer() { close(); }

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  if (!server_.listen(address, port)) return false;
  idleSweep_ = clock_->periodic(kSweepInterval, [this] {
    const qint64 limit = clock_->nowMillis() - std::chrono::milliseconds(kIdleLimit).count();
    const QObjectList open = connections_.children();
    for (QObject* child : open) {
      auto* connection = static_cast<Connection*>(child);
      if (connection->idleSince(limit)) connection->drop();
    }
  });
  return true;
}

void HttpServer::close() {
  idleSweep_ = {};
  server_.close();
  // Deleting a connection aborts its socket; a reply still being made finds it gone.
  const QObjectList open = connections_.children();
  qDeleteAll(open);
}

void HttpServer::acceptPending() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    new Connection(socket, handler_, clock_, bodyLimit_, &connections_);
  }
}

}  // namespace morvado
