// What a page builder is given: the location after redirects and the route
// it matched, or, for the error page, the message to show.
#pragma once

#include "core/router/route_location.h"

#include <QString>

#include <map>
#include <optional>

namespace morvado {

struct RouteState {
  RouteLocation location;
  QString pattern;  // the matched route's path, "/suppliers/:id"
  std::map<QString, QString> pathParameters;
  QString error;  // set on the error page only

  bool isError() const { return !error.isEmpty(); }
  std::optional<QString> queryParameter(const QString& key) const { return location.queryParameter(key); }
  QString pathParameter(const QString& key) const {
    auto found = pathParameters.find(key);
    return found != pathParameters.end() ? found->second : QString();
  }
  // The parameter read as a whole number; none when absent or not one ("12.5", "x").
  std::optional<qint64> queryNumber(const QString& key) const;
  std::optional<qint64> pathNumber(const QString& key) const;
};

}  // namespace morvado
