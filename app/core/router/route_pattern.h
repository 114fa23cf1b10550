// Matching a location's path segments against a route's path pattern.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace morvado {

// The values of the ":name" parameters when `segments` match `pattern`
// exactly; a parameter takes one whole, non-empty segment.
std::optional<std::map<QString, QString>> matchRoutePattern(const QString& pattern, const QStringList& segments);

}  // namespace morvado
