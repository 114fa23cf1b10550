/*
 * Wraps the callbacks of http-parser so that a caller gets whole requests one at a time. parse()
 * feeds the buffer to the library, the callbacks collect the pieces in State, and a finished or
 * too large request sets `ready` and pauses the library. parse() then returns `request` until
 * takeRequest() empties State; after a broken stream, an upgrade or a body over the cap, stopped_
 * ends all further reading.
 */
#include "features/waiter/data/http_request_parser.h"

#include <http_parser.h>

#include <limits>

namespace morvado {

// Lives on the heap at a fixed address, since parser.data points back to it.
struct HttpRequestParser::State {
  http_parser parser{};
  http_parser_settings settings{};
  qsizetype bodyLimit = 0;
  IncomingHttpRequest request;
  QByteArray field;
  bool readingValue = false;
  bool ready = false;  // a request waits to be taken
  HttpRequestParser::Progress progress = HttpRequestParser::Progress::between;
};

struct HttpRequestParser::Callbacks {
  static State& of(http_parser* parser) { return *static_cast<State*>(parser->data); }

  // Closes the header being read. A name can arrive in several pieces, so it is gathered in
  // `field` and stored, in lower case, only when the next name begins or the head ends. Without a
  // value read there is nothing to close.
  static void finishHeader(State& state) {
    if (!state.readingValue) return;
    state.request.headers.back().first = state.field.toLower();
    state.field.clear();
    state.readingValue = false;
  }

  static int onMessageBegin(http_parser* parser) {
    State& state = of(parser);
    state.request = IncomingHttpRequest{};
    state.field.clear();
    state.readingValue = false;
    state.progress = Progress::head;
    return 0;
  }

  // Appends, since a target split over two reads arrives in two calls.
  static int onUrl(http_parser* parser, const char* at, size_t length) {
    of(parser).request.target.append(at, static_cast<qsizetype>(length));
    return 0;
  }

  static int onHeaderField(http_parser* parser, const char* at, size_t length) {
    State& state = of(parser);
    finishHeader(state);
    state.field.append(at, static_cast<qsizetype>(length));
    return 0;
  }

  // The first piece of a value adds a new entry, whose name is still empty; later pieces extend
  // that entry.
  static int onHeaderValue(http_parser* parser, const char* at, size_t length) {
    State& state = of(parser);
    if (!state.readingValue) {
      state.request.headers.emplace_back();
      state.readingValue = true;
    }
    state.request.headers.back().second.append(at, static_cast<qsizetype>(length));
    return 0;
  }

  static int onHeadersComplete(http_parser* parser) {
    State& state = of(parser);
    finishHeader(state);
    state.progress = Progress::body;
    IncomingHttpRequest& request = state.request;
    request.method = http_method_str(static_cast<http_method>(parser->method));
    const qsizetype query = request.target.indexOf('?');
    // A target of "/orders?id=3" gives the path "/orders"; without a "?" the path is the whole
    // target.
    request.path = query < 0 ? request.target : request.target.left(query);
    request.keepAlive = http_should_keep_alive(parser) != 0;
    const bool declared = (parser->flags & F_CONTENTLENGTH) != 0;
    // A length equal to the limit is still accepted. The flag is tested first because
    // content_length says nothing when the header was not sent.
    if (declared && parser->content_length > static_cast<std::uint64_t>(state.bodyLimit)) {
      request.bodyTooLarge = true;
      state.ready = true;
      http_parser_pause(parser, 1);
    }
    return 0;
  }

  static int onBody(http_parser* parser, const char* at, size_t length) {
    State& state = of(parser);
    IncomingHttpRequest& request = state.request;
    // Catches bodies that declare no length, such as chunked ones. With a limit of 262144 and
    // 262000 bytes held, a piece of 200 would make 262200, so the part already held is dropped and
    // the request goes out marked.
    if (request.body.size() + static_cast<qsizetype>(length) > state.bodyLimit) {
      request.body.clear();
      request.bodyTooLarge = true;
      state.ready = true;
      http_parser_pause(parser, 1);
      return 0;
    }
    request.body.append(at, static_cast<qsizetype>(length));
    return 0;
  }

  static int onMessageComplete(http_parser* parser) {
    State& state = of(parser);
    state.ready = true;
    // The pause stops the library before a pipelined request, which would otherwise overwrite this
    // one in onMessageBegin().
    http_parser_pause(parser, 1);
    return 0;
  }
};

QByteArray IncomingHttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

HttpRequestParser::HttpRequestParser(qsizetype bodyLimit) : state_(std::make_unique<State>()) {
  state_->bodyLimit = bodyLimit;
  http_parser_init(&state_->parser, HTTP_REQUEST);
  state_->parser.data = state_.get();
  http_parser_settings_init(&state_->settings);
  state_->settings.on_message_begin = &Callbacks::onMessageBegin;
  state_->settings.on_url = &Callbacks::onUrl;
  state_->settings.on_header_field = &Callbacks::onHeaderField;
  state_->settings.on_header_value = &Callbacks::onHeaderValue;
  state_->settings.on_headers_complete = &Callbacks::onHeadersComplete;
  state_->settings.on_body = &Callbacks::onBody;
  state_->settings.on_message_complete = &Callbacks::onMessageComplete;
}

// Defined here because unique_ptr needs the complete State to delete it.
HttpRequestParser::~HttpRequestParser() = default;

HttpRequestParser::Status HttpRequestParser::parse(QByteArray& buffer) {
  if (stopped_) return Status::malformed;
  if (state_->ready) return Status::request;
  // http-parser takes a run of zero bytes as the end of the stream, so an empty buffer must not
  // reach it.
  if (buffer.isEmpty()) return Status::needMore;
  http_parser& parser = state_->parser;
  // Lifts the pause left by the last request. Real errors never get this far, as stopped_ returns
  // above.
  http_parser_pause(&parser, 0);
  const size_t read = http_parser_execute(&parser, &state_->settings, buffer.constData(),
                                          static_cast<size_t>(buffer.size()));
  buffer.remove(0, static_cast<qsizetype>(read));
  const auto error = static_cast<http_errno>(parser.http_errno);
  // Tested before the error, because the pause made by a callback also shows up as an error code.
  if (state_->ready) {
    // What follows a body left unread, or an upgrade, is no request of ours.
    if (state_->request.bodyTooLarge || parser.upgrade) stopped_ = true;
    return Status::request;
  }
  if (error != HPE_OK && error != HPE_PAUSED) {
    stopped_ = true;
    return Status::malformed;
  }
  if (parser.upgrade) {
    stopped_ = true;
    return Status::malformed;
  }
  return Status::needMore;
}

HttpRequestParser::Progress HttpRequestParser::progress() const { return state_->progress; }

// To be called after parse() has returned `request`. Clearing `ready` is what lets the next
// parse() read on.
IncomingHttpRequest HttpRequestParser::takeRequest() {
  state_->ready = false;
  state_->progress = Progress::between;
  return std::exchange(state_->request, IncomingHttpRequest{});
}

}  // namespace morvado
