// What posctl's JSON fixtures share: a key the fixture's form does not know is
// refused, so a misspelt key never passes as a default.
#pragma once

#include "core/utils/json_field.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace posctl {

template <std::size_t N>
void refuseUnknownKeys(const nlohmann::ordered_json& object, const std::array<std::string_view, N>& known) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      throw morvado::JsonFieldError("unknown key \"" + key + "\"");
    }
  }
}

}  // namespace posctl
