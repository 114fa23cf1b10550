// A real HTTP server on 127.0.0.1 that stands in for an outside service.
// Point the code under test at baseUrl(), answer routes, read what arrived.
//
//   FakeHttpServer server;
//   server.respond("POST", "/mp/collect", {.status = 204});
//   ... run the code ...
//   ASSERT_TRUE(server.waitForRequests(1));
//   EXPECT_EQ(server.requests()[0].body, "...");
//
// Unknown routes get 404. A response with `silent` set never answers (for timeouts); one with
// `declaredLength` or `withoutLength` stands for a transfer cut short or of unknown length.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace morvado::testing {

struct HttpRequest {
  QByteArray method;
  QByteArray target;  // path and query as sent
  QString path;
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct HttpResponse {
  int status = 200;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  int delayMs = 0;
  bool silent = false;
  // The Content-Length sent in place of the body's own (the connection closes after the body), or none at all.
  std::optional<qint64> declaredLength;
  bool withoutLength = false;
};

class FakeHttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  FakeHttpServer();

  QUrl baseUrl() const;
  quint16 port() const { return server_.serverPort(); }

  void on(const QByteArray& method, const QString& path, Handler handler);
  void respond(const QByteArray& method, const QString& path, HttpResponse response);

  const std::vector<HttpRequest>& requests() const { return requests_; }
  // Spins the event loop until `count` requests have arrived or the time is up.
  bool waitForRequests(int count, int timeoutMs = 5000);

 private:
  void accept();
  void serve(QTcpSocket* socket, const HttpRequest& request);

  QTcpServer server_;
  QMap<QPair<QByteArray, QString>, Handler> handlers_;
  std::vector<HttpRequest> requests_;
};

}  // namespace morvado::testing
