// Feeds the waiter server's reading of what phones send: the bytes go to the
// HTTP request parser in pieces (the first byte picks the piece size), and each
// request that comes out is read as the API reads it: the body as JSON, its
// texts, its order lines and a table id from the path. Refusals
// (WaiterOrderException) and the 500 of bytes that are not UTF-8
// (std::runtime_error) are answers; anything else is a finding.
#include "features/waiter/data/http_request_parser.h"
#include "features/waiter/data/waiter_request_reading.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

void readAsTheApiDoes(const morvado::IncomingHttpRequest& request) {
  (void)request.header("x-morvado-token");
  try {
    (void)morvado::waiterPathText(request.path);
  } catch (const std::runtime_error&) {
  }
  try {
    const nlohmann::ordered_json body = morvado::waiterRequestBody(request);
    for (const char* key : {"code", "device", "name", "pin", "orderId", "tableId", "status"}) {
      (void)morvado::waiterRequestText(body, key);
    }
    for (const morvado::WaiterOrderLine& line : morvado::waiterOrderLines(body)) (void)line.toJson();
  } catch (const morvado::WaiterOrderException&) {
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const qsizetype piece = 1 + data[0] % 64;
  QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  morvado::HttpRequestParser parser(4096);
  QByteArray pending;
  for (qsizetype at = 0; at < stream.size() || !pending.isEmpty();) {
    if (at < stream.size()) {
      pending += stream.mid(at, piece);
      at += piece;
    }
    const morvado::HttpRequestParser::Status status = parser.parse(pending);
    if (status == morvado::HttpRequestParser::Status::malformed) return 0;
    if (status == morvado::HttpRequestParser::Status::request) {
      readAsTheApiDoes(parser.takeRequest());
      if (!parser.canContinue()) return 0;
    } else if (at >= stream.size()) {
      return 0;
    }
  }
  return 0;
}
