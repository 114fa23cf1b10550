/*
 * Decodes an answer's body by its named charset, or else by its content type.
 */
#include "core/services/http_body_text.h"

#include <QStringDecoder>

namespace morvado {

namespace {

QByteArray contentTypeOf(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers) {
    // The value is lowercased too, so charset= and json are found in whatever case the server
    // wrote them.
    if (name.toLower() == "content-type") return value.toLower();
  }
  return {};
}

QByteArray charsetOf(const QByteArray& contentType) {
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray trimmed = part.trimmed();
    if (!trimmed.startsWith("charset=")) continue;
    QByteArray name = trimmed.mid(8).trimmed();
    // Strips one pair of quotes: "utf-8" with its quotes is 7 bytes, and the 5 from index 1
    // remain.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    return name;
  }
  return {};
}

}  // namespace

QString httpBodyText(const HttpResponse& response) {
  const QByteArray contentType = contentTypeOf(response);
  const QByteArray charset = charsetOf(contentType);
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData());
    // A charset Qt cannot decode falls through to the rule by content type.
    if (decoder.isValid()) return decoder.decode(response.body);
  }
  if (contentType.contains("json")) return QString::fromUtf8(response.body);
  return QString::fromLatin1(response.body);
}

}  // namespace morvado
