/*
 * Compares a pattern with already decoded segments part by part, gathering parameters as it goes
 * and giving up at the first difference.
 */
#include "core/router/route_pattern.h"

namespace morvado {

std::optional<std::map<QString, QString>> matchRoutePattern(const QString& pattern, const QStringList& segments) {
  QStringList parts = pattern.split(QLatin1Char('/'));
  parts.removeFirst();
  // The counts must agree, so "/stock" does not match "/stock/low".
  if (parts.size() != segments.size()) return std::nullopt;
  std::map<QString, QString> parameters;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts[i].startsWith(QLatin1Char(':'))) {
      if (segments[i].isEmpty()) return std::nullopt;
      parameters[parts[i].mid(1)] = segments[i];
    } else if (parts[i] != segments[i]) {
      return std::nullopt;
    }
  }
  return parameters;
}

}  // namespace morvado
