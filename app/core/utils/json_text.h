// jsonText: a JSON value as compact text (no blanks between tokens), keys in
// their order, real numbers in the one shared form of doubleToText (25.0, 0.1).
// Integers are written as integers. Throws std::invalid_argument for a NaN or an
// infinity, which JSON cannot hold. jsonUtf8 is the same text as UTF-8 bytes,
// for what goes straight out on the wire.
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace morvado {

QString jsonText(const nlohmann::ordered_json& value);
QByteArray jsonUtf8(const nlohmann::ordered_json& value);

}  // namespace morvado
