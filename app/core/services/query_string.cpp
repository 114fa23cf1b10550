#include "core/services/query_string.h"

namespace morvado {

QByteArray encodeQueryComponent(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray encoded;
  for (const char byte : text.toUtf8()) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') || (value >= '0' && value <= '9') ||
        value == '-' || value == '.' || value == '_' || value == '~') {
      encoded += byte;
    } else if (value == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[value >> 4];
      encoded += kHex[value & 0x0F];
    }
  }
  return encoded;
}

QByteArray encodeQuery(const QueryPairs& pairs) {
  QByteArray query;
  for (const auto& [key, value] : pairs) {
    if (!query.isEmpty()) query += '&';
    query += encodeQueryComponent(key);
    if (!value.isEmpty()) query += '=' + encodeQueryComponent(value);
  }
  return query;
}

}  // namespace morvado
