// Reading what a phone sent: the request body as one JSON object, texts and
// order lines out of it, and a table id out of the path. What cannot be read
// is a WaiterOrderException with its status (413, 400); bytes that are not
// UTF-8 are an unexpected error (std::runtime_error, answered 500).
#pragma once

#include "features/waiter/data/http_request_parser.h"
#include "features/waiter/data/waiter_protocol.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <vector>

namespace morvado {

// An empty body is an empty object.
nlohmann::ordered_json waiterRequestBody(const IncomingHttpRequest& request);
// The entry as text: a number by its decimal text; missing or null is empty.
QString waiterRequestText(const nlohmann::ordered_json& body, const char* key);
// "lines" as order lines; missing or null is none, anything else malformed is "Bad order.".
std::vector<WaiterOrderLine> waiterOrderLines(const nlohmann::ordered_json& body);
// Strict percent-decoding of a path part into UTF-8 text.
QString waiterPathText(const QByteArray& encoded);

}  // namespace morvado
