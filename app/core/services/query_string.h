// Query strings written byte for byte the way web forms encode them: letters,
// digits and "-._~" as they are, a space as "+", every other UTF-8 byte as
// "%XX" (upper case). A pair whose value is empty is written as its key alone.
//
//   encodeQuery({{"v", "2"}, {"ep.screen_name", "/dashboard"}}) == "v=2&ep.screen_name=%2Fdashboard"
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace morvado {

using QueryPairs = std::vector<std::pair<QString, QString>>;

QByteArray encodeQueryComponent(const QString& text);
QByteArray encodeQuery(const QueryPairs& pairs);

}  // namespace morvado
