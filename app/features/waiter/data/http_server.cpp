/*
 * Accepts TCP connections and answers the HTTP requests on each through one shared handler. Every
 * Connection is a child of connections_ and moves through phases: waiting, head, body, serving,
 * then back to waiting or on to draining. Each phase sets its own deadline, and a periodic sweep
 * started by listen() drops connections that are past theirs. Requests on one connection are
 * served strictly in turn, since nothing is parsed while a handler runs. makeRoomFor() keeps to
 * the connection limits before a new socket is taken in.
 */
#include "features/waiter/data/http_server.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace morvado {

namespace {

using namespace std::chrono_literals;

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

// The cap on connections leaves three quarters of the process's descriptors to the rest of the register.
int withinFileLimit(int cap) {
#ifdef Q_OS_UNIX
  // A soft limit of 1024 files allows 256 connections, so a cap of 300 becomes 256 and a cap of
  // 100 stays. At least one is always allowed; with no limit set, or none readable, the cap is
  // kept.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    return std::max(1, std::min(cap, static_cast<int>(files.rlim_cur / 4)));
  }
#endif
  return cap;
}

}  // namespace

// content-length gives the size of the body even when headOnly leaves the body out, as a reply to
// HEAD should: "Bad request." gives 12 either way.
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

// Owns one socket and carries it from request to request. It deletes itself through deleteLater()
// when the client leaves or drop() is called, and gone_ marks it as finished until that deletion
// happens.
class HttpServer::Connection : public QObject {
 public:
  Connection(QTcpSocket* socket, QByteArray remoteAddress, std::shared_ptr<Handler> handler,
             std::shared_ptr<Clock> clock, qsizetype bodyLimit, const HttpServerLimits& limits, QObject* parent)
      : QObject(parent),
        socket_(socket),
        handler_(std::move(handler)),
        clock_(std::move(clock)),
        limits_(limits),
        parser_(bodyLimit),
        remoteAddress_(std::move(remoteAddress)) {
    // Takes the socket over from QTcpServer, so that it is deleted together with this connection.
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadAhead);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // begin() and not enter(): phase_ already is waiting, so enter() would do nothing and leave
    // the deadline at 0, which the next sweep would take as passed.
    begin(Phase::waiting);
    // Bytes that come while serving stay in the socket; send() looks for them once the reply is
    // out.
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
      if (phase_ == Phase::draining) {
        drain();
      } else if (phase_ != Phase::serving) {
        pump();
      }
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
      gone_ = true;
      deleteLater();
    });
  }

  const QByteArray& remoteAddress() const { return remoteAddress_; }
  bool gone() const { return gone_; }
  // Since when it waits on its client; none while its handler runs.
  std::optional<qint64> idleSince() const {
    if (phase_ == Phase::serving) return std::nullopt;
    return phaseSince_;
  }
  bool pastDeadline(qint64 nowMillis) const { return nowMillis >= deadline_; }
  // gone_ is set first because abort() can emit disconnected at once. The slot for it repeats the
  // same steps, which does no harm.
  void drop() {
    gone_ = true;
    socket_->abort();
    deleteLater();
  }

 private:
  enum class Phase { waiting, head, body, serving, draining };

  // Staying in a phase keeps its deadline: with a head limit of 10000 ms, a head begun at 5000 is
  // due by 15000, however many small pieces arrive in between.
  void enter(Phase phase) {
    if (phase != phase_) begin(phase);
  }

  // A deadline is set when a phase begins and is never moved by the bytes that come.
  void begin(Phase phase) {
    phase_ = phase;
    phaseSince_ = clock_->nowMillis();
    switch (phase) {
      case Phase::waiting:
      case Phase::draining: deadline_ = phaseSince_ + limits_.idleLimit.count(); break;
      case Phase::head: deadline_ = phaseSince_ + limits_.headDeadline.count(); break;
      case Phase::body: deadline_ = phaseSince_ + limits_.bodyDeadline.count(); break;
      case Phase::serving: deadline_ = phaseSince_ + limits_.serveDeadline.count(); break;
    }
  }

  // Handles one request at most; a further one stays in pending_ until send() calls here again.
  void pump() {
    pending_ += socket_->readAll();
    switch (parser_.parse(pending_)) {
      case HttpRequestParser::Status::needMore:
        switch (parser_.progress()) {
          case HttpRequestParser::Progress::between: enter(Phase::waiting); break;
          case HttpRequestParser::Progress::head: enter(Phase::head); break;
          case HttpRequestParser::Progress::body: enter(Phase::body); break;
        }
        return;
      case HttpRequestParser::Status::malformed:
        send(HttpReply{.status = 400, .contentType = "text/plain; charset=utf-8", .body = "Bad request."}, false, true);
        return;
      case HttpRequestParser::Status::request: {
        IncomingHttpRequest request = parser_.takeRequest();
        request.remoteAddress = remoteAddress_;
        // The phase changes before the handler starts, so that a reply made at once is not
        // followed by a late switch to serving.
        enter(Phase::serving);
        spawn(serve(QPointer<Connection>(this), handler_, std::move(request)));
        return;
      }
    }
  }

  // Static, with everything passed by value, because the connection can be deleted while the
  // handler is awaited. The QPointer then turns null, and the shared pointer keeps the handler
  // itself alive.
  static Task<void> serve(QPointer<Connection> self, std::shared_ptr<Handler> handler, IncomingHttpRequest request) {
    // Both flags are read now, since the request is moved into the handler below.
    const bool headOnly = request.method == "HEAD";
    const bool keepAlive = request.keepAlive;
    // This reply stands if the handler throws, either when called or while awaited.
    HttpReply reply{.status = 500, .contentType = "text/plain; charset=utf-8", .body = "Internal error."};
    try {
      Task<HttpReply> answering = (*handler)(std::move(request));
      reply = co_await std::move(answering);
    } catch (...) {
      // The handler answers its own failures; this only keeps the connection going.
    }
    // Two cases: the connection is already deleted, or it is dropped and still waiting for its
    // deletion.
    if (!self || self->gone_) co_return;
    self->send(reply, headOnly, !keepAlive || !self->parser_.canContinue());
  }

  void send(const HttpReply& reply, bool headOnly, bool closing) {
    // Replies the client leaves unread would wait here, in memory, without end.
    if (socket_->bytesToWrite() > limits_.unsentLimit) {
      drop();
      return;
    }
    socket_->write(serializeHttpReply(reply, headOnly, closing));
    if (!closing) {
      enter(Phase::waiting);
      // Bytes that arrived during serving give no new readyRead, so without this call a pipelined
      // request would wait until the client sent more.
      if (!pending_.isEmpty() || socket_->bytesAvailable() > 0) pump();
      return;
    }
    enter(Phase::draining);  // nothing more is read from this stream
    if (parser_.canContinue()) {
      // The stream is intact, so the socket may close by itself once the reply has been written.
      socket_->disconnectFromHost();
      return;
    }
    // Closed with unread bytes the socket would reset and the client could lose
    // the reply: what still comes is read and dropped until the client closes.
    pending_.clear();
    drain();
  }

  // Adds up over all calls: 1048576 bytes in total are put up with, and one more drops the
  // connection. A client that sends less but never closes meets the deadline of the draining
  // phase.
  void drain() {
    drained_ += socket_->skip(socket_->bytesAvailable());
    if (drained_ > kDrainLimit) drop();
  }

  QTcpSocket* socket_;
  std::shared_ptr<Handler> handler_;
  std::shared_ptr<Clock> clock_;
  HttpServerLimits limits_;
  HttpRequestParser parser_;
  // Bytes taken from the socket but not yet used by the parser.
  QByteArray pending_;
  QByteArray remoteAddress_;
  Phase phase_ = Phase::waiting;
  qint64 phaseSince_ = 0;
  qint64 deadline_ = 0;
  qint64 drained_ = 0;
  bool gone_ = false;
};

HttpServer::HttpServer(Handler handler, std::shared_ptr<Clock> clock, qsizetype bodyLimit, HttpServerLimits limits,
                       QObject* parent)
    : QObject(parent),
      handler_(std::make_shared<Handler>(std::move(handler))),
      clock_(std::move(clock)),
      bodyLimit_(bodyLimit),
      limits_(limits) {
  // Lowered before any connection gets its copy of the limits.
  limits_.total = withinFileLimit(limits_.total);
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
  connect(&server_, &QTcpServer::acceptError, this,
          [this](QAbstractSocket::SocketError) { emit acceptError(server_.errorString()); });
}

HttpServer::~HttpServer() { close(); }

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  if (!server_.listen(address, port)) return false;
  const auto shortest =
      std::min({limits_.headDeadline, limits_.bodyDeadline, limits_.idleLimit, limits_.serveDeadline});
  // A quarter of the shortest limit, kept between 50 ms and 1 s: a shortest limit of 1 s sweeps
  // every 250 ms, one of 10 s every second. A connection can outlive its deadline by about one
  // such interval.
  const auto interval = std::clamp<std::chrono::milliseconds>(shortest / 4, 50ms, 1s);
  deadlines_ = clock_->periodic(interval, [this] {
    const qint64 now = clock_->nowMillis();
    const QObjectList open = connections_.children();
    for (QObject* child : open) {
      // The cast holds because acceptPending() gives connections_ no children but Connection
      // objects.
      auto* connection = static_cast<Connection*>(child);
      if (!connection->gone() && connection->pastDeadline(now)) connection->drop();
    }
  });
  return true;
}

// Can be called again, as the destructor does: with no connections left there is nothing to
// delete.
void HttpServer::close() {
  deadlines_ = {};
  server_.close();
  // Deleting a connection aborts its socket; a reply still being made finds it gone.
  const QObjectList open = connections_.children();
  // Works on the copy, as each deleted child removes itself from the list of its parent.
  qDeleteAll(open);
}

// Checks the limit for the address first, then the total, and drops at most one connection for
// each. With a limit of 3 and three open, two idle since 100 and 300 and one serving, the one from
// 100 makes way. If all of them are serving, none is cut off and the newcomer is refused.
bool HttpServer::makeRoomFor(const QByteArray& address) {
  // The open connections, of that address or of any, and of those the one idle the longest.
  const auto survey = [this](const QByteArray* of) {
    int count = 0;
    Connection* longestIdle = nullptr;
    for (QObject* child : connections_.children()) {
      auto* connection = static_cast<Connection*>(child);
      // Dropped connections stay in the list until their deletion, so counting them would make the
      // second pass see one too many.
      if (connection->gone() || (of && connection->remoteAddress() != *of)) continue;
      ++count;
      const std::optional<qint64> since = connection->idleSince();
      // Idle time runs from the start of the phase, so a client slow to send its head or body can
      // be picked too.
      if (since && (!longestIdle || *since < *longestIdle->idleSince())) longestIdle = connection;
    }
    return std::pair{count, longestIdle};
  };
  for (const QByteArray* of : {&address, static_cast<const QByteArray*>(nullptr)}) {
    const auto [count, longestIdle] = survey(of);
    if (count < (of ? limits_.perAddress : limits_.total)) continue;
    if (!longestIdle) return false;
    longestIdle->drop();
  }
  return true;
}

void HttpServer::acceptPending() {
  // Loops because several connections may be waiting behind one signal.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    const QString peer = socket->peerAddress().toString();
    // Peers without a readable address share the key "?" and so also one limit.
    QByteArray address = peer.isEmpty() ? QByteArrayLiteral("?") : peer.toUtf8();
    if (!makeRoomFor(address)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // No pointer is kept: connections_ owns the object, which goes by itself when its socket
    // closes.
    new Connection(socket, std::move(address), handler_, clock_, bodyLimit_, limits_, &connections_);
  }
}

}  // namespace morvado
