/*
 * Reads optional, typed values out of a JSON object. Each reader first asks present() for the
 * value, returns nullopt when there is none, then checks the JSON type itself and reports a
 * mismatch through wrongType(), so callers see a JsonFieldError and not the library's own type
 * error.
 */
#include "core/utils/json_field.h"

#include <cmath>
#include <limits>
#include <string>

namespace morvado {

namespace {

// The value of the key, or null when the key is missing.
const nlohmann::ordered_json* present(const nlohmann::ordered_json& object, const char* key) {
  // On a value that is not an object, find() returns end(), so every key of it reads as missing.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw JsonFieldError("\"" + std::string(key) + "\" is not " + expected);
}

}  // namespace

std::optional<double> readNumber(const nlohmann::ordered_json& object, const char* key) {
  const nlohmann::ordered_json* value = present(object, key);
  if (!value) return std::nullopt;
  // Integers pass too: 12 is read as 12.0.
  if (!value->is_number()) wrongType(key, "a number");
  return value->get<double>();
}

std::optional<std::int64_t> readInteger(const nlohmann::ordered_json& object, const char* key) {
  const nlohmann::ordered_json* value = present(object, key);
  if (!value) return std::nullopt;
  // Must come before the signed test: is_number_integer() is also true for unsigned values, and
  // one above the signed maximum would wrap to a negative number.
  if (value->is_number_unsigned()) {
    const auto whole = value->get<std::uint64_t>();
    if (whole > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      wrongType(key, "a whole number of 64 bits");
    return static_cast<std::int64_t>(whole);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (!value->is_number()) wrongType(key, "a number");
  // 12.9 becomes 12 and -12.9 becomes -12. The range test below is written as a negation so that
  // NaN fails it as well.
  const double truncated = std::trunc(value->get<double>());
  // 2^63 is the first double past the range; -2^63 itself fits.
  if (!(truncated >= -0x1p63 && truncated < 0x1p63)) wrongType(key, "a whole number of 64 bits");
  return static_cast<std::int64_t>(truncated);
}

std::optional<QString> readText(const nlohmann::ordered_json& object, const char* key) {
  const nlohmann::ordered_json* value = present(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongType(key, "a text");
  return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<bool> readBool(const nlohmann::ordered_json& object, const char* key) {
  const nlohmann::ordered_json* value = present(object, key);
  if (!value) return std::nullopt;
  // Numbers are not taken as truth values: 0 and 1 are errors.
  if (!value->is_boolean()) wrongType(key, "true or false");
  return value->get<bool>();
}

}  // namespace morvado
