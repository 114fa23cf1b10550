// QueryRow: one row of a result, its values by column name. Custom selects give
// these; typed selects map them into row classes.
//
//   double revenue = row.read<double>(QStringLiteral("revenue"));
//   std::optional<QDateTime> last = row.read<std::optional<QDateTime>>(QStringLiteral("last_sale"));
//
// read<T> applies the column-kind conversions: a stored real read as an integer
// is truncated, a stored integer read as a real converted, 0 is false and any
// other number true, seconds become a local date-time. QByteArray gives a blob's
// bytes as they are. A plain T throws for NULL.
#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// The column names of a result, shared by its rows.
class ResultColumns {
 public:
  explicit ResultColumns(std::vector<QString> names);
  // -1 when there is no such column.
  int indexOf(const QString& name) const { return index_.value(name, -1); }

 private:
  QHash<QString, int> index_;
};

namespace detail {

template <class T>
struct ReadTraits {
  using Value = T;
  static constexpr bool optional = false;
};
template <class T>
struct ReadTraits<std::optional<T>> {
  using Value = T;
  static constexpr bool optional = true;
};

template <class T>
constexpr ColumnKind kindFor() {
  static_assert(!std::is_same_v<T, QByteArray>, "bytes are read by readBytes");
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return ColumnKind::integer;
  } else if constexpr (std::is_same_v<T, double>) {
    return ColumnKind::real;
  } else if constexpr (std::is_same_v<T, QString>) {
    return ColumnKind::text;
  } else if constexpr (std::is_same_v<T, bool>) {
    return ColumnKind::boolean;
  } else {
    static_assert(std::is_same_v<T, QDateTime>, "read as std::int64_t, double, QString, bool or QDateTime");
    return ColumnKind::dateTime;
  }
}

}  // namespace detail

class QueryRow {
 public:
  QueryRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values);

  // nullptr when the result has no such column.
  const SqlValue* find(const QString& column) const;
  // Throws std::out_of_range when the result has no such column.
  const SqlValue& value(const QString& column) const;

  template <class T>
  T read(const QString& column) const {
    using Traits = detail::ReadTraits<T>;
    if constexpr (std::is_same_v<typename Traits::Value, QByteArray>) {
      std::optional<QByteArray> bytes = readBytes(value(column));
      if constexpr (Traits::optional) {
        return bytes;
      } else {
        if (!bytes) throwNull(column);
        return std::move(*bytes);
      }
    } else {
      return readField<T>(column);
    }
  }

 private:
  template <class T>
  T readField(const QString& column) const {
    using Traits = detail::ReadTraits<T>;
    FieldValue field = readAs(detail::kindFor<typename Traits::Value>(), value(column));
    if constexpr (Traits::optional) {
      if (std::holds_alternative<std::monostate>(field)) return std::nullopt;
      return std::get<typename Traits::Value>(std::move(field));
    } else {
      if (std::holds_alternative<std::monostate>(field)) throwNull(column);
      return std::get<T>(std::move(field));
    }
  }

  [[noreturn]] static void throwNull(const QString& column);

  std::shared_ptr<const ResultColumns> columns_;
  std::vector<SqlValue> values_;
};

}  // namespace morvado
