#include "encodable_value.h"

#include <algorithm>

namespace vitrail {

namespace {

bool lessPair(const EncodableMap::value_type& a, const EncodableMap::value_type& b) {
  if (a.first < b.first) return true;
  if (b.first < a.first) return false;
  return a.second < b.second;
}

bool equalPair(const EncodableMap::value_type& a, const EncodableMap::value_type& b) {
  return a.first == b.first && a.second == b.second;
}

}  // namespace

std::optional<int64_t> EncodableValue::integer() const {
  if (const auto* small = as<int32_t>()) return *small;
  if (const auto* large = as<int64_t>()) return *large;
  return std::nullopt;
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (const auto* list = a.as<EncodableList>()) {
    const auto& other = *b.as<EncodableList>();
    return std::equal(list->begin(), list->end(), other.begin(), other.end());
  }
  if (const auto* map = a.as<EncodableMap>()) {
    const auto& other = *b.as<EncodableMap>();
    return std::equal(map->begin(), map->end(), other.begin(), other.end(), &equalPair);
  }
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap>) {
          return false;
        } else {
          return left == *b.as<T>();
        }
      },
      a.value_);
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
  if (a.value_.index() != b.value_.index()) return a.value_.index() < b.value_.index();
  if (const auto* list = a.as<EncodableList>()) {
    const auto& other = *b.as<EncodableList>();
    return std::lexicographical_compare(list->begin(), list->end(), other.begin(), other.end());
  }
  if (const auto* map = a.as<EncodableMap>()) {
    const auto& other = *b.as<EncodableMap>();
    return std::lexicographical_compare(map->begin(), map->end(), other.begin(), other.end(), &lessPair);
  }
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap> ||
                      std::is_same_v<T, std::monostate>) {
          return false;
        } else {
          return left < *b.as<T>();
        }
      },
      a.value_);
}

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
