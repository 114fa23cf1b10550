// HttpRequestParser: HTTP/1.1 requests read from a byte stream with Debian's
// http-parser, one request at a time, with a cap on the body. A body whose
// declared length passes the cap is not read: the request comes out at once,
// marked too large, and the connection cannot go on after its reply.
//
//   QByteArray pending = socket->readAll();
//   HttpRequestParser parser(256 * 1024);
//   if (parser.parse(pending) == HttpRequestParser::Status::request) handle(parser.takeRequest());
//
// Header names are kept in lower case. Pipelined requests wait in the buffer
// until the one before them is taken.
#pragma once

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

namespace morvado {

struct IncomingHttpRequest {
  QByteArray method;  // as sent, upper case for every known method
  QByteArray target;  // path and query as sent
  QByteArray path;    // the target up to its "?"
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  bool bodyTooLarge = false;  // the body passed the cap and was not read
  bool keepAlive = true;
  QByteArray remoteAddress;

  // The first value of the header, empty when absent; `name` in lower case.
  QByteArray header(const QByteArray& name) const;
};

class HttpRequestParser {
 public:
  enum class Status { needMore, request, malformed };
  // Where the request being read stands: none begun, its head, its body.
  enum class Progress { between, head, body };

  explicit HttpRequestParser(qsizetype bodyLimit);
  ~HttpRequestParser();
  HttpRequestParser(const HttpRequestParser&) = delete;
  HttpRequestParser& operator=(const HttpRequestParser&) = delete;

  // Reads from the front of `buffer` and removes what it read. `request` once a
  // whole request (or the head of a too large one) is there; nothing more is
  // read until it is taken. `malformed` for a stream that is not HTTP.
  Status parse(QByteArray& buffer);
  IncomingHttpRequest takeRequest();
  // A too large body is left in the stream: nothing after it can be read.
  bool canContinue() const { return !stopped_; }
  Progress progress() const;

 private:
  struct Callbacks;
  struct State;
  std::unique_ptr<State> state_;
  bool stopped_ = false;
};

}  // namespace morvado
