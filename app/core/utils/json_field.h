// Reading one key of a JSON object that came from storage or a peer: absent and
// null are the same (std::nullopt), a value of the wrong type is a JsonFieldError
// whose what() names the key.
//
//   std::optional<double> price = readNumber(line, "price");   // "price": "12" -> JsonFieldError
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace morvado {

class JsonFieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::optional<double> readNumber(const nlohmann::ordered_json& object, const char* key);
// Any number, truncated toward zero; beyond the 64-bit range is an error.
std::optional<std::int64_t> readInteger(const nlohmann::ordered_json& object, const char* key);
std::optional<QString> readText(const nlohmann::ordered_json& object, const char* key);
std::optional<bool> readBool(const nlohmann::ordered_json& object, const char* key);

}  // namespace morvado
