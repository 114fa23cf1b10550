/*
 * Splits address text into path, segments and query, and builds such text from parts. Parsing
 * turns down text that names a scheme or host, and cuts the encoded path and query at their
 * separators before decoding each piece, so an encoded separator stays data. The two builders
 * percent-encode the values they insert, so a value holding "/", "&" or "=" comes back whole when
 * parsed.
 */
#include "core/router/route_location.h"

#include <QUrl>

namespace morvado {
namespace {

QString decodeQueryPart(QString part) {
  // Pluses are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes "a
  // b+c".
  part.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(part.toUtf8());
}

QueryParameters parseQuery(const QString& encoded) {
  QueryParameters query;
  for (const QString& pair : encoded.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    // A pair without "=" is kept as a key with an empty value. Only the first "=" splits, so
    // "a=b=c" gives "a" the value "b=c".
    if (equals < 0) {
      query.emplace_back(decodeQueryPart(pair), QString());
    } else {
      query.emplace_back(decodeQueryPart(pair.left(equals)), decodeQueryPart(pair.mid(equals + 1)));
    }
  }
  return query;
}

}  // namespace

std::optional<RouteLocation> RouteLocation::parse(const QString& text) {
  // "//host/path" would name a host.
  if (!text.startsWith(QLatin1Char('/')) || text.startsWith(QStringLiteral("//"))) return std::nullopt;
  const QUrl url(text);
  if (!url.isValid() || !url.scheme().isEmpty() || !url.authority().isEmpty()) return std::nullopt;

  RouteLocation location;
  location.text = text;
  location.path = url.path(QUrl::FullyDecoded);
  QStringList encodedSegments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
  // The leading "/" leaves an empty first part. "/" alone still keeps one empty segment, as the
  // pattern "/" does when matched.
  encodedSegments.removeFirst();
  for (const QString& segment : encodedSegments) location.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
  if (url.hasQuery()) location.query = parseQuery(url.query(QUrl::FullyEncoded));
  return location;
}

std::optional<QString> RouteLocation::queryParameter(const QString& key) const {
  for (const auto& [name, value] : query) {
    if (name == key) return value;
  }
  return std::nullopt;
}

QString locationWithQuery(const QString& path, const QueryParameters& query) {
  QStringList pairs;
  for (const auto& [key, value] : query) {
    pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(value)));
  }
  return pairs.isEmpty() ? path : path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString locationFromPattern(const QString& pattern, const std::map<QString, QString>& parameters) {
  QStringList segments = pattern.split(QLatin1Char('/'));
  for (QString& segment : segments) {
    if (!segment.startsWith(QLatin1Char(':'))) continue;
    auto value = parameters.find(segment.mid(1));
    segment = value != parameters.end() ? QString::fromLatin1(QUrl::toPercentEncoding(value->second)) : QString();
  }
  return segments.join(QLatin1Char('/'));
}

}  // namespace morvado
