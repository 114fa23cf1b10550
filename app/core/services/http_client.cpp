#include "core/services/http_client.h"

#include "core/utils/completer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <string>

namespace morvado {

namespace {

QString secondsText(std::chrono::milliseconds limit) {
  return limit.count() % 1000 == 0 ? QString::number(limit.count() / 1000) + QStringLiteral(" s")
                                   : QString::number(limit.count()) + QStringLiteral(" ms");
}

}  // namespace

HttpClient::HttpClient(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), network_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

Task<HttpResponse> HttpClient::get(QUrl url, std::chrono::milliseconds timeout) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout = timeout;
  return send(std::move(request));
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  QNetworkReply* reply = request.method == "GET"
                             ? network_->get(networkRequest)
                             : network_->sendCustomRequest(networkRequest, request.method, request.body);

  Completer<HttpResponse> done;
  QObject::connect(reply, &QNetworkReply::finished, reply, [done, reply] {
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Network and proxy failures come below 200; a connection dropped in the
    // middle of the body has a status already but is no whole answer.
    const bool cutOff = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    if (!status.isValid() || cutOff) {
      done.fail(std::make_exception_ptr(HttpError(reply->errorString().toStdString())));
      return;
    }
    done.complete(HttpResponse{status.toInt(), reply->readAll(), reply->rawHeaderPairs()});
  });
  if (request.maxBodyBytes) {
    const qint64 cap = *request.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [done, reply, cap](qint64 received, qint64 total) {
      if (received <= cap && total <= cap) return;
      done.fail(std::make_exception_ptr(HttpError("The answer is larger than " + std::to_string(cap) + " bytes")));
      reply->abort();
    });
  }
  // A reply that goes without finishing (the client closing) must not leave its awaiter hanging.
  QObject::connect(reply, &QObject::destroyed,
                   [done] { done.fail(std::make_exception_ptr(HttpError("The request was cancelled"))); });

  const QString message =
      QStringLiteral("No answer from %1 within %2").arg(request.url.host(), secondsText(request.timeout));
  Subscription limit = clock_->singleShot(request.timeout, [done, message, target = QPointer<QNetworkReply>(reply)] {
    done.fail(std::make_exception_ptr(HttpTimeoutError(message.toStdString())));
    if (target) target->abort();
  });

  Task<HttpResponse> answer = done.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado
