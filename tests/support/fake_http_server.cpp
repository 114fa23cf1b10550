/*
 * Answers HTTP requests on a local port from the test's own event loop. accept() collects the
 * bytes of each connection until parseRequest() finds a whole request, which is recorded and
 * passed to serve(); that looks up the handler and writes the answer from a timer. Nothing moves
 * unless events are processed, which waitForRequests() does while it waits.
 */
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace morvado::testing {

namespace {

// Parses one request once all of it has arrived; empty while incomplete.
std::optional<HttpRequest> parseRequest(const QByteArray& buffer) {
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() < 2) return std::nullopt;

  HttpRequest request;
  request.method = requestLine[0];
  request.target = requestLine[1];
  // The host is only there to make a full URL, so that QUrl can separate path and query.
  const QUrl url(QString::fromUtf8("http://localhost" + request.target));
  request.path = url.path();
  request.query = QUrlQuery(url);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    // Names are stored in lower case so that lookups need not care how the client wrote them; a
    // repeated header keeps its last value.
    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  const int length = request.headers.value("content-length", "0").toInt();
  // The 4 is the blank line's "\r\n\r\n". With the header end at 40 and a length of 5, 49 bytes
  // must be there.
  if (buffer.size() < headerEnd + 4 + length) return std::nullopt;
  request.body = buffer.mid(headerEnd + 4, length);
  return request;
}

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

FakeHttpServer::FakeHttpServer() {
  // Port 0 lets the system choose a free one.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

QUrl FakeHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

// A second handler for the same method and path replaces the first.
void FakeHttpServer::on(const QByteArray& method, const QString& path, Handler handler) {
  handlers_[{method, path}] = std::move(handler);
}

void FakeHttpServer::respond(const QByteArray& method, const QString& path, HttpResponse response) {
  on(method, path, [response](const HttpRequest&) { return response; });
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (static_cast<int>(requests_.size()) < count && waited.elapsed() < timeoutMs) {
    QTest::qWait(5);
  }
  return static_cast<int>(requests_.size()) >= count;
}

void FakeHttpServer::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // One buffer per connection, shared with the lambda, because a request may arrive in several
    // pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (auto request = parseRequest(*buffer)) {
        buffer->clear();
        requests_.push_back(*request);
        serve(socket, *request);
      }
    });
  }
}

void FakeHttpServer::serve(QTcpSocket* socket, const HttpRequest& request) {
  // The path is matched exactly and without the query; anything not registered gets a 404.
  auto handler = handlers_.find({request.method, request.path});
  HttpResponse notFound;
  notFound.status = 404;
  const HttpResponse response = handler != handlers_.end() ? (*handler)(request) : notFound;
  // The request stays recorded, but the client gets no answer and the connection is left open.
  if (response.silent) return;

  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) bytes += name + ": " + value + "\r\n";
  if (!response.withoutLength) {
    // A declared length may differ from the body's real size, which lets a test announce more or
    // less than it sends.
    bytes += "Content-Length: " + QByteArray::number(response.declaredLength.value_or(response.body.size())) + "\r\n";
  }
  bytes += "Connection: close\r\n\r\n";
  bytes += response.body;

  // The client may hang up during the delay and the socket be deleted, so the pointer is checked
  // before writing.
  QPointer<QTcpSocket> target(socket);
  QTimer::singleShot(response.delayMs, this, [target, bytes] {
    if (!target) return;
    target->write(bytes);
    target->disconnectFromHost();
  });
}

}  // namespace morvado::testing
