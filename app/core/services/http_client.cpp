/*
 * Sends requests through Qt's network manager and turns each reply's signals into one awaited
 * result. send() collects the whole body under a single time limit; stream() passes pieces to a
 * sink under a limit that starts again as data arrives. Finishing, timing out, exceeding the cap
 * and the reply's destruction compete to settle the same completer, and the first of them decides
 * the outcome. A failure is therefore recorded before the reply is aborted, because aborting makes
 * it finish.
 */
#include "core/services/http_client.h"

#include "core/utils/completer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <string>

namespace morvado {

namespace {

// 8000 ms reads as 8 s, while 1500 ms stays 1500 ms, so no fraction is lost.
QString secondsText(std::chrono::milliseconds limit) {
  return limit.count() % 1000 == 0 ? QString::number(limit.count() / 1000) + QStringLiteral(" s")
                                   : QString::number(limit.count()) + QStringLiteral(" ms");
}

// Network and proxy failures come below 200; a connection dropped in the
// middle of the body has a status already but is no whole answer.
bool noWholeAnswer(const QNetworkReply* reply) {
  // Qt reports a 404 as error 203, which is not below 200, so it stays an answer; a host that
  // closes the connection early gives error 2 and counts as cut off.
  const bool cutOff = reply->error() != QNetworkReply::NoError && reply->error() < 200;
  return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || cutOff;
}

HttpBodyTooLarge tooLarge(qint64 cap) {
  return HttpBodyTooLarge("The answer is larger than " + std::to_string(cap) + " bytes");
}

// One streamed answer: the body goes to the sink piece by piece, the time limit starts again with every piece.
struct StreamedAnswer {
  // The reply may be deleted while this struct lives on; the pointer then turns null, which take()
  // and stop() check.
  QPointer<QNetworkReply> reply;
  HttpBodySink sink;
  Completer<HttpResponse> done;
  std::optional<qint64> cap;
  qint64 received = 0;
  bool begun = false;
  Subscription limit;

  void stop(std::exception_ptr error) {
    limit.cancel();
    done.fail(std::move(error));
    // When the finished handler leads here, the reply no longer runs and needs no abort.
    if (reply && reply->isRunning()) reply->abort();
  }

  // False once the transfer is stopped.
  bool take() {
    if (done.isCompleted() || !reply) return false;
    try {
      // Runs on the first piece, or at the finish for an answer without a body, so the sink hears
      // the status once either way.
      if (!begun) {
        begun = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const std::optional<qint64> declared = length.isValid() ? std::optional(length.toLongLong()) : std::nullopt;
        if (cap && declared && *declared > *cap) throw tooLarge(*cap);
        sink.begin(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), declared);
      }
      const QByteArray piece = reply->readAll();
      received += piece.size();
      // Counted before the sink sees the piece: with a cap of 100, pieces of 60 and 50 bytes make
      // 110, and the second is never handed on.
      if (cap && received > *cap) throw tooLarge(*cap);
      if (!piece.isEmpty()) sink.chunk(piece);
    } catch (...) {
      stop(std::current_exception());
      return false;
    }
    return true;
  }
};

}  // namespace

HttpClient::HttpClient(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), network_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

Task<HttpResponse> HttpClient::get(QUrl url, std::chrono::milliseconds timeout) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout = timeout;
  // No cap is set here, so the body may be of any length.
  return send(std::move(request));
}

QNetworkReply* HttpClient::start(const HttpRequest& request) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  // A body set on a GET request is not sent.
  return request.method == "GET" ? network_->get(networkRequest)
                                 : network_->sendCustomRequest(networkRequest, request.method, request.body);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  QNetworkReply* reply = start(request);

  Completer<HttpResponse> done;
  QObject::connect(reply, &QNetworkReply::finished, reply, [done, reply] {
    reply->deleteLater();
    if (noWholeAnswer(reply)) {
      done.fail(std::make_exception_ptr(HttpError(reply->errorString().toStdString())));
      return;
    }
    done.complete(HttpResponse{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                               reply->rawHeaderPairs()});
  });
  if (request.maxBodyBytes) {
    const qint64 cap = *request.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [done, reply, cap](qint64 received, qint64 total) {
      // total is -1 while the length is unknown, so then only the received bytes count. With a cap
      // of 100, a declared 101 is refused at the first progress report.
      if (received <= cap && total <= cap) return;
      done.fail(std::make_exception_ptr(tooLarge(cap)));
      reply->abort();
    });
  }
  // A reply that goes without finishing (the client closing) must not leave its awaiter hanging.
  QObject::connect(reply, &QObject::destroyed,
                   [done] { done.fail(std::make_exception_ptr(HttpError("The request was cancelled"))); });

  const QString message =
      QStringLiteral("No answer from %1 within %2").arg(request.url.host(), secondsText(request.timeout));
  // Unlike in stream(), this limit covers the whole exchange and is not extended by arriving data.
  Subscription limit = clock_->singleShot(request.timeout, [done, message, target = QPointer<QNetworkReply>(reply)] {
    done.fail(std::make_exception_ptr(HttpTimeoutError(message.toStdString())));
    if (target) target->abort();
  });

  Task<HttpResponse> answer = done.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado

namespace morvado {

Task<HttpResponse> HttpClient::stream(HttpRequest request, HttpBodySink sink) {
  auto answer = std::make_shared<StreamedAnswer>();
  answer->reply = start(request);
  answer->sink = std::move(sink);
  answer->cap = request.maxBodyBytes;
  QNetworkReply* reply = answer->reply;
  const QString message =
      QStringLiteral("No data from %1 for %2").arg(request.url.host(), secondsText(request.timeout));
  // restartLimit keeps the clock itself and so does not reach back into the client.
  const std::shared_ptr<Clock> clock = clock_;
  const std::chrono::milliseconds idle = request.timeout;
  // The limit holds the answer only weakly: the reply's signals own it.
  auto restartLimit = [weak = std::weak_ptr<StreamedAnswer>(answer), clock, idle, message] {
    const auto held = weak.lock();
    if (!held) return;
    // Replaces the earlier limit: at 30 s, a piece arriving after 25 s moves the end to 55 s.
    held->limit = clock->singleShot(idle, [weak, message] {
      if (const auto stalled = weak.lock()) stalled->stop(std::make_exception_ptr(HttpTimeoutError(message.toStdString())));
    });
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [answer, restartLimit] {
    if (answer->take()) restartLimit();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [answer, reply] {
    reply->deleteLater();
    answer->limit.cancel();
    // With a status the sink hears it and the rest of the body first, also from a transfer cut short.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // take() returns false when the transfer has already failed, and also when the last piece goes
    // over the cap or the sink throws; the error is set by then.
    if ((answered && !answer->take()) || answer->done.isCompleted()) return;
    if (noWholeAnswer(reply)) {
      answer->done.fail(std::make_exception_ptr(HttpError(reply->errorString().toStdString())));
      return;
    }
    answer->done.complete(HttpResponse{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {},
                                       reply->rawHeaderPairs()});
  });
  QObject::connect(reply, &QObject::destroyed, [done = answer->done] {
    done.fail(std::make_exception_ptr(HttpError("The request was cancelled")));
  });
  restartLimit();
  // Taken before the reset below, after which answer is null.
  Task<HttpResponse> result = answer->done.task();
  answer.reset();  // the reply's signals hold it; a copy here would keep its promise from breaking
  co_return co_await std::move(result);
}

const Provider<std::shared_ptr<HttpClient>> httpClientProvider{
    "httpClientProvider", [](Ref& ref) { return std::make_shared<HttpClient>(ref.read(clockProvider)); }};

}  // namespace morvado
