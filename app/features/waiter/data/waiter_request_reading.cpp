/*
 * Turns a phone's raw bytes into checked values: waiterRequestBody yields one JSON object, and the
 * text and order line readers then take their entries from it. Path text is decoded separately.
 * Problems leave as exceptions, so callers never see a half-read order.
 */
#include "features/waiter/data/waiter_request_reading.h"

#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <QStringDecoder>

#include <stdexcept>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

QString utf8Text(const QByteArray& bytes, const char* what) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Decoding happens in this conversion, so the error flag means something only after it.
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) throw std::runtime_error(what);
  return text;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Json waiterRequestBody(const IncomingHttpRequest& request) {
  if (request.bodyTooLarge) throw WaiterOrderException(QStringLiteral("Request too large."), 413);
  if (utf8Text(request.body, "The request body is not UTF-8").isEmpty()) return Json::object();
  // The final false makes the parser return a discarded value instead of throwing, and the next
  // line refuses it together with arrays and bare values.
  Json json = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw WaiterOrderException(QStringLiteral("Bad request."), 400);
  return json;
}

QString waiterRequestText(const Json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || found->is_null()) return {};
  if (found->is_string()) return QString::fromStdString(found->get_ref<const std::string&>());
  return jsonText(*found);
}

std::vector<WaiterOrderLine> waiterOrderLines(const Json& body) {
  std::vector<WaiterOrderLine> lines;
  const auto found = body.find("lines");
  if (found == body.end() || found->is_null()) return lines;
  try {
    if (!found->is_array()) throw JsonFieldError("\"lines\" is not a list");
    for (const Json& line : *found) {
      if (!line.is_object()) throw JsonFieldError("an order line is not an object");
      lines.push_back(WaiterOrderLine::fromJson(line));
    }
  } catch (const JsonFieldError&) {
    // One malformed line refuses the whole order; the lines read before it are dropped.
    throw WaiterOrderException(QStringLiteral("Bad order."), 400);
  }
  return lines;
}

QString waiterPathText(const QByteArray& encoded) {
  QByteArray bytes;
  bytes.reserve(encoded.size());
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      bytes += encoded[i];
      continue;
    }
    // Two hexadecimal digits exactly: toInt would also take a sign or a blank.
    const int high = i + 2 < encoded.size() ? hexDigitValue(encoded[i + 1]) : -1;
    // Looked at only when the first digit was good, which also proves that this index is inside
    // the text.
    const int low = high >= 0 ? hexDigitValue(encoded[i + 2]) : -1;
    if (low < 0) throw std::runtime_error("Broken percent-encoding in the path");
    // For "%C3" the digits are 12 and 3, giving 12 * 16 + 3 = 195, one byte. UTF-8 is checked
    // after all bytes are joined, since a character may span several escapes.
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return utf8Text(bytes, "The path is not UTF-8");
}

}  // namespace morvado
