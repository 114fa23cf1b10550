// A location the router goes to: a path with an optional query, "/stock?filter=low".
//
//   auto location = RouteLocation::parse("/suppliers/7?tab=bills");   // path "/suppliers/7", segments {"suppliers", "7"}
//   locationWithQuery("/restricted", {{"from", "/stock"}});             // "/restricted?from=%2Fstock"
//   locationFromPattern("/suppliers/:id", {{"id", "7"}});               // "/suppliers/7"
//
// The path is decoded as a whole for redirects and segment by segment for
// matching, so an encoded "/" inside a segment never splits it. In the query
// a "+" reads as a space, as in form-encoded addresses.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

using QueryParameters = std::vector<std::pair<QString, QString>>;

struct RouteLocation {
  QString text;
  QString path;
  QStringList segments;
  QueryParameters query;

  // Empty for anything but "/path" with an optional "?query" (no scheme, no host).
  static std::optional<RouteLocation> parse(const QString& text);

  // The first value given for `key`.
  std::optional<QString> queryParameter(const QString& key) const;
};

QString locationWithQuery(const QString& path, const QueryParameters& query);

// `pattern` with each ":name" segment replaced by its value, encoded so that
// it stays one segment; a value not given leaves its segment empty, which no
// route matches.
QString locationFromPattern(const QString& pattern, const std::map<QString, QString>& parameters);

}  // namespace morvado
