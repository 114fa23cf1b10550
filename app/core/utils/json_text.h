// jsonText: a JSON value as compact text (no blanks between tokens), keys in
// their order, real numbers in the one shared form of doubleToText (25.0, 0.1).
// Integers are written as integers. Throws std::invalid_argument for a NaN or an
// infinity, which JSON cannot hold.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace morvado {

QString jsonText(const nlohmann::ordered_json& value);

}  // namespace morvado
