/*
 * Parses on a background thread, in a job that owns the bytes, with parse exceptions switched off.
 */
#include "core/services/outside_json.h"

#include "core/utils/background.h"

namespace morvado {

Task<nlohmann::json> outsideJson(QByteArray body) {
  co_return co_await runInBackground(
      [body = std::move(body)] { return nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false); });
}

}  // namespace morvado
