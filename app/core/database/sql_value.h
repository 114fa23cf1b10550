// The values that cross between the typed layer and SQLite.
//
// SqlValue is a value as SQLite stores it: NULL, an integer, a real, a text or a
// blob (bytes as they are, NULs and all).
// FieldValue is a value as a row field holds it, by column kind: booleans and
// date-times keep their own type. ColumnKind names the five kinds of column and
// says how one becomes the other (a date-time is stored as whole Unix seconds).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace morvado {

using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;
using FieldValue = std::variant<std::monostate, std::int64_t, double, QString, bool, QDateTime>;

enum class ColumnKind { integer, real, text, boolean, dateTime };

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// What is written for a field value: booleans as 0 or 1, date-times as whole
// seconds since the epoch (an invalid date-time as NULL).
SqlValue toSqlValue(const FieldValue& value);

inline SqlValue toSqlValue(std::int64_t value) { return value; }
inline SqlValue toSqlValue(int value) { return static_cast<std::int64_t>(value); }
inline SqlValue toSqlValue(double value) { return value; }
inline SqlValue toSqlValue(const QString& value) { return value; }
inline SqlValue toSqlValue(bool value) { return static_cast<std::int64_t>(value ? 1 : 0); }
inline SqlValue toSqlValue(const QByteArray& value) { return value; }
SqlValue toSqlValue(const QDateTime& value);
template <class T>
SqlValue toSqlValue(const std::optional<T>& value) {
  return value ? toSqlValue(*value) : SqlValue();
}

// Reads a stored value as a column of `kind`: a real read as an integer is
// truncated toward zero, a text is parsed, an integer is a boolean when not 0,
// seconds become a local date-time. NULL stays NULL. Throws std::runtime_error
// for a text that is no number where a number is needed.
FieldValue readAs(ColumnKind kind, const SqlValue& stored);
// The same, taking a stored text over instead of copying it.
FieldValue readAs(ColumnKind kind, SqlValue&& stored);

// A stored value as bytes: a blob as it is, a text as UTF-8, a number as its
// text; none for NULL.
std::optional<QByteArray> readBytes(const SqlValue& stored);

// The plain text of a value in a row's text form: null, 12, 0.0, true, a text as
// it is, a date-time as local "2024-06-01 09:00:00.000".
QString fieldText(const FieldValue& value);

// Hash of a field value that agrees with ==.
std::size_t fieldHash(const FieldValue& value);

}  // namespace morvado
