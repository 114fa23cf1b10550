#include "core/services/query_string.h"

#include <QUrl>

namespace morvado {

QByteArray encodeQueryComponent(const QString& text) {
  // Qt keeps exactly the unreserved "-._~" and writes upper-case hex; forms write a space as "+".
  return QUrl::toPercentEncoding(text).replace("%20", "+");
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
