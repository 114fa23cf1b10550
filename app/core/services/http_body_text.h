// The text of an HTTP answer: in the charset its Content-Type names; with
// none named, UTF-8 for a JSON content type and Latin-1 otherwise.
#pragma once

#include "core/services/http_client.h"

#include <QString>

namespace morvado {

QString httpBodyText(const HttpResponse& response);

}  // namespace morvado
