// AsyncValue<T>: what a screen shows of something that loads: loading, data or
// error. While a value reloads, the last data stays available.
//
//   const auto& items = container.read(allItemsProvider);
//   if (items.hasError()) showError(items.errorText()); else if (items.hasValue()) show(*items.value());
#pragma once

#include "core/logging/error_text.h"

#include <QString>

#include <concepts>
#include <exception>
#include <optional>

namespace morvado {

template <class T>
class AsyncValue {
 public:
  static AsyncValue loading(std::optional<T> previous = std::nullopt) {
    AsyncValue result;
    result.loading_ = true;
    result.value_ = std::move(previous);
    return result;
  }
  static AsyncValue data(T value) {
    AsyncValue result;
    result.value_ = std::move(value);
    return result;
  }
  static AsyncValue failure(std::exception_ptr error, std::optional<T> previous = std::nullopt) {
    AsyncValue result;
    result.error_ = std::move(error);
    result.value_ = std::move(previous);
    return result;
  }

  bool isLoading() const { return loading_; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }
  const T* value() const { return value_ ? &*value_ : nullptr; }
  const T& valueOr(const T& fallback) const { return value_ ? *value_ : fallback; }
  const std::optional<T>& optionalValue() const { return value_; }
  std::exception_ptr error() const { return error_; }

  QString errorText() const { return error_ ? morvado::errorText(error_) : QString(); }

  bool operator==(const AsyncValue& other) const {
    if (loading_ != other.loading_ || error_ != other.error_) return false;
    if constexpr (std::equality_comparable<T>) {
      return value_ == other.value_;
    } else {
      return false;
    }
  }

 private:
  AsyncValue() = default;
  bool loading_ = false;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace morvado
