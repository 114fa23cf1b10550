// The values that cross a message channel: null, bool, 32- and 64-bit
// integers, doubles, UTF-8 text, bytes, lists and maps of values. Both sides
// encode into bytes and decode into values of their own; nothing is shared.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vitrail {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using EncodableBytes = std::vector<uint8_t>;

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, EncodableBytes,
                                      EncodableList, EncodableMap>;

class EncodableValue {
 public:
  EncodableValue() = default;
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, EncodableValue> && std::is_constructible_v<EncodableVariant, T>)
  EncodableValue(T&& value) : value_(std::forward<T>(value)) {}  // NOLINT: values convert implicitly
  // A string literal is text, never the bool it would otherwise convert to.
  EncodableValue(const char* text) : value_(std::string(text)) {}  // NOLINT: literals convert

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

  template <class T>
  const T* as() const {
    return std::get_if<T>(&value_);
  }
  // For the receiver of a value it owns, to move a large part (bytes) out of it.
  template <class T>
  T* as() {
    return std::get_if<T>(&value_);
  }

  // Either integer kind, widened; nothing for any other kind.
  std::optional<int64_t> integer() const;

  const EncodableVariant& variant() const { return value_; }

  // Values order by kind first, then by content, so any value can be a map key.
  friend bool operator==(const EncodableValue& a, const EncodableValue& b);
  friend bool operator<(const EncodableValue& a, const EncodableValue& b);

 private:
  EncodableVariant value_;
};

// The value under `key` in a map value, or null when absent or not a map.
const EncodableValue* findValue(const EncodableValue& map, const std::string& key);

// The text under `key`, or `fallback` when it is absent or not text.
std::string textValue(const EncodableValue& map, const std::string& key, const std::string& fallback = {});

}  // namespace vitrail
