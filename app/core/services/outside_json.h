// JSON that an outside service answered, read off the UI thread: an answer may
// weigh as much as its request let it (kMaxJsonAnswerBytes, http_client.h),
// and parsing it there would hold the window meanwhile. A body that is no JSON
// gives a discarded value. Texts taken from it go through outsideText.
//
//   const nlohmann::json answer = co_await outsideJson(response.body);
//   if (!answer.is_object()) fail();
#pragma once

#include "core/utils/task.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

namespace morvado {

Task<nlohmann::json> outsideJson(QByteArray body);

}  // namespace morvado
