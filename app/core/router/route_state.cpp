/*
 * Reads path and query parameters as 64-bit whole numbers, through one helper that turns missing,
 * malformed and out-of-range text alike into no value.
 */
#include "core/router/route_state.h"

namespace morvado {
namespace {

std::optional<qint64> wholeNumber(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  // A failed conversion returns 0, so only the flag tells it from a real "0".
  const qint64 number = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

}  // namespace

std::optional<qint64> RouteState::queryNumber(const QString& key) const { return wholeNumber(queryParameter(key)); }

std::optional<qint64> RouteState::pathNumber(const QString& key) const {
  auto found = pathParameters.find(key);
  return found != pathParameters.end() ? wholeNumber(found->second) : std::nullopt;
}

}  // namespace morvado
