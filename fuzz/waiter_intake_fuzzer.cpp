// Feeds the JSON that phones send straight to the server's reading of it, with
// no HTTP around it: the bytes are the body, read as the API reads it (the
// object, its texts, its order lines), and every order line read must be
// written and read back unchanged. The same bytes are then read as the phone
// reads the register's replies (menu, table, order result). Refusals
// (WaiterOrderException, JsonFieldError) and the 500 of bytes that are not
// UTF-8 (std::runtime_error) are answers; anything else is a finding.
#include "core/utils/json_field.h"
#include "features/waiter/data/http_request_parser.h"
#include "features/waiter/data/waiter_request_reading.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

void readBackUnchanged(const morvado::WaiterOrderLine& line) {
  if (!std::isfinite(line.qty)) return;  // JSON has no text for it; the order's own checks refuse it
  if (morvado::WaiterOrderLine::fromJson(line.toJson()) != line) std::abort();
}

void readAsTheServerDoes(const morvado::IncomingHttpRequest& request) {
  try {
    const Json body = morvado::waiterRequestBody(request);
    for (const char* key : {"code", "device", "name", "pin", "orderId", "tableId", "status"}) {
      (void)morvado::waiterRequestText(body, key);
    }
    for (const morvado::WaiterOrderLine& line : morvado::waiterOrderLines(body)) readBackUnchanged(line);
  } catch (const morvado::WaiterOrderException&) {
  } catch (const std::runtime_error&) {
  }
}

void readAsThePhoneDoes(const QByteArray& bytes) {
  const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (json.is_discarded()) return;
  try {
    (void)morvado::WaiterMenu::fromJson(json);
  } catch (const morvado::JsonFieldError&) {
  }
  try {
    (void)morvado::WaiterTable::fromJson(json);
  } catch (const morvado::JsonFieldError&) {
  }
  try {
    (void)morvado::WaiterOrderResult::fromJson(json);
  } catch (const morvado::JsonFieldError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  morvado::IncomingHttpRequest request;
  request.method = "POST";
  request.path = request.target = "/api/orders";
  request.body = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  readAsTheServerDoes(request);
  readAsThePhoneDoes(request.body);
  return 0;
}
