// ColumnValue<T>: one column of a companion (insert/update record) or one
// nullable argument of a row's copyWith: absent, or present with a value. For a
// nullable column T is std::optional<...>, so "present null" clears the column.
//
//   ItemsCompanion changes{.price = 12.5, .hsnCode = std::nullopt};   // price set, HSN cleared
//   changes.name.present() == false;                                    // name left as it is
#pragma once

#include "core/database/sql_value.h"

#include <QString>

#include <concepts>
#include <utility>

namespace morvado {

template <class T>
class ColumnValue {
 public:
  using ValueType = T;

  ColumnValue() = default;
  template <class U>
    requires std::constructible_from<T, U&&> && (!std::same_as<std::decay_t<U>, ColumnValue>)
  ColumnValue(U&& value) : present_(true), value_(std::forward<U>(value)) {}  // NOLINT: a value is present

  static ColumnValue absent() { return {}; }

  bool present() const { return present_; }
  const T& value() const { return value_; }

  bool operator==(const ColumnValue& other) const {
    return present_ == other.present_ && (!present_ || value_ == other.value_);
  }

 private:
  bool present_ = false;
  T value_{};
};

// "Value(12.5)" when present (a present null as "Value(null)"), "Value.absent()" when not.
QString columnValueText(bool present, const FieldValue& value);

}  // namespace morvado
