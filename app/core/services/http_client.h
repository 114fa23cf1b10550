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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace morvado {

class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpTimeoutError : public HttpError {
 public:
  using HttpError::HttpError;
};

// The answer's body was longer than the request's `maxBodyBytes`.
class HttpBodyTooLarge : public HttpError {
 public:
  using HttpError::HttpError;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What a JSON answer of an outside service may weigh: a product, a list of
// picture suggestions or a version manifest is a few kilobytes.
inline constexpr qint64 kMaxJsonAnswerBytes = 1024 * 1024;

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  QByteArray body;
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  // A body that grows past this many bytes is cut off: the request fails with HttpBodyTooLarge.
  std::optional<qint64> maxBodyBytes{};
};

struct HttpResponse {
  int status = 0;
  QByteArray body;
  HttpHeaders headers;
};

// Where a streamed answer's body goes: `begin` hears the status and the declared
// length (none when the answer names none) before any of the body, then `chunk`
// each piece as it arrives. Either may throw to stop the transfer; the request
// then fails with that error.
struct HttpBodySink {
  std::function<void(int status, std::optional<qint64> declaredLength)> begin;
  std::function<void(const QByteArray& chunk)> chunk;
};

class HttpClient {
 public:
  explicit HttpClient(std::shared_ptr<Clock> clock);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  Task<HttpResponse> send(HttpRequest request);
  Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout);
  // Hands the body to `sink` as it arrives (the response's own body stays empty). The
  // time limit counts from the last bytes received: a slow but steady transfer goes
  // on, a stalled one fails. `maxBodyBytes` refuses a longer declared or received body.
  Task<HttpResponse> stream(HttpRequest request, HttpBodySink sink);

 private:
  QNetworkReply* start(const HttpRequest& request);

  std::shared_ptr<Clock> clock_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

extern const Provider<std::shared_ptr<HttpClient>> httpClientProvider;

}  // namespace morvado
