// HttpClient: the app's one HTTP client, for every outside service. Requests
// are tasks; the time limit runs on the app's Clock, so tests drive it with a
// FakeClock. Use it on the UI thread.
//
//   auto http = ref.read(httpClientProvider);
//   HttpResponse answer = co_await http->get(url, 8s);     // any status; throws HttpTimeoutError, HttpError
//   if (answer.status / 100 != 2) ...
//
// A status outside 2xx is an answer, not an error; an error is no answer at
// all (refused, unreachable, cut off, or the time limit reached).
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace morvado {

class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpTimeoutError : public HttpError {
 public:
  using HttpError::HttpError;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  QByteArray body;
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  // A body that grows past this many bytes is cut off: the request fails with HttpError.
  std::optional<qint64> maxBodyBytes{};
};

struct HttpResponse {
  int status = 0;
  QByteArray body;
  HttpHeaders headers;
};

class HttpClient {
 public:
  explicit HttpClient(std::shared_ptr<Clock> clock);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  Task<HttpResponse> send(HttpRequest request);
  Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout);

 private:
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

inline const Provider<std::shared_ptr<HttpClient>> httpClientProvider{
    "httpClientProvider", [](Ref& ref) { return std::make_shared<HttpClient>(ref.read(clockProvider)); }};

}  // namespace morvado
