/*
 * Reads EncodableValue by kind: lookups answer with null, nothing or a fallback when the kind does
 * not fit, instead of throwing.
 */
#include "encodable_value.h"

namespace vitrail {

std::optional<int64_t> EncodableValue::integer() const {
  if (const auto* small = as<int32_t>()) return *small;
  if (const auto* large = as<int64_t>()) return *large;
  return std::nullopt;
}

// Kind first, then contents; lists and maps compare element by element.
bool operator==(const EncodableValue& a, const EncodableValue& b) { return a.value_ == b.value_; }

// The variant's index decides first, so int32_t 5 sorts before int64_t 1, and the two widths of 5
// are different map keys.
bool operator<(const EncodableValue& a, const EncodableValue& b) { return a.value_ < b.value_; }

// The pointer leads into the map and lasts only as long as that entry. A key stored with a null
// value gives a non-null pointer.
const EncodableValue* findValue(const EncodableValue& map, const std::string& key) {
  const auto* entries = map.as<EncodableMap>();
  if (entries == nullptr) return nullptr;
  const auto found = entries->find(EncodableValue(key));
  return found != entries->end() ? &found->second : nullptr;
}

std::string textValue(const EncodableValue& map, const std::string& key, const std::string& fallback) {
  const EncodableValue* value = findValue(map, key);
  const auto* text = value != nullptr ? value->as<std::string>() : nullptr;
  return text != nullptr ? *text : fallback;
}

}  // namespace vitrail
