/*
 * Turns field values into what SQLite stores and back, and gives them a text and a hash. Writing
 * picks a toSqlValue overload by the type the variant holds. Reading goes through readAs, which
 * answers NULL first and then converts by the column's kind, whatever form the value is stored in;
 * numbers kept as text or blob pass through storedText to the parsers. The functions share no
 * state.
 */
#include "core/database/sql_value.h"

#include "core/utils/double_text.h"

#include <QHash>

#include <cmath>
#include <utility>
#include <stdexcept>

namespace morvado {

namespace {

// Tries a whole number first, since a double can't hold every 64-bit integer exactly, and only
// then a real cut toward zero: "42" gives 42, "-3.7" gives -3. Empty text, "abc" and "inf" throw.
std::int64_t parseInteger(const QString& text) {
  bool ok = false;
  const qlonglong whole = text.trimmed().toLongLong(&ok);
  if (ok) return whole;
  const double real = text.trimmed().toDouble(&ok);
  if (ok && std::isfinite(real)) return static_cast<std::int64_t>(std::trunc(real));
  throw std::runtime_error(QStringLiteral("Can't read \"%1\" as an integer.").arg(text).toStdString());
}

double parseReal(const QString& text) {
  bool ok = false;
  const double real = text.trimmed().toDouble(&ok);
  if (ok) return real;
  throw std::runtime_error(QStringLiteral("Can't read \"%1\" as a number.").arg(text).toStdString());
}

// A text or a blob (read as UTF-8, as SQLite does) for the number parsers.
QString storedText(const SqlValue& stored) {
  // Callers deal with NULL and numbers beforehand; std::get would throw std::bad_variant_access on
  // them.
  if (const auto* bytes = std::get_if<QByteArray>(&stored)) return QString::fromUtf8(*bytes);
  return std::get<QString>(stored);
}

std::int64_t asInteger(const SqlValue& stored) {
  if (const auto* whole = std::get_if<std::int64_t>(&stored)) return *whole;
  if (const auto* real = std::get_if<double>(&stored)) {
    // An infinite or NaN real gives 0 here, while the same value as text throws in parseInteger.
    return std::isfinite(*real) ? static_cast<std::int64_t>(std::trunc(*real)) : 0;
  }
  return parseInteger(storedText(stored));
}

}  // namespace

SqlValue toSqlValue(const QDateTime& value) {
  if (!value.isValid()) return {};
  // Milliseconds are dropped, so a time read back can differ from the one written: 1999 ms is
  // stored as 1.
  return static_cast<std::int64_t>(value.toMSecsSinceEpoch() / 1000);
}

SqlValue toSqlValue(const FieldValue& value) {
  return std::visit(
      [](const auto& field) -> SqlValue {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else {
          // Each alternative needs an overload of its own type; without one the argument could
          // convert back to FieldValue and call this function again without end.
          return toSqlValue(field);
        }
      },
      value);
}

FieldValue readAs(ColumnKind kind, const SqlValue& stored) {
  if (isNull(stored)) return {};
  switch (kind) {
    case ColumnKind::integer:
      return asInteger(stored);
    case ColumnKind::real:
      if (const auto* real = std::get_if<double>(&stored)) return *real;
      if (const auto* whole = std::get_if<std::int64_t>(&stored)) return static_cast<double>(*whole);
      return parseReal(storedText(stored));
    case ColumnKind::text:
      if (const auto* text = std::get_if<QString>(&stored)) return *text;
      if (const auto* whole = std::get_if<std::int64_t>(&stored)) return QString::number(*whole);
      if (const auto* real = std::get_if<double>(&stored)) return doubleToText(*real);
      return storedText(stored);
    case ColumnKind::boolean:
      // Compared before any truncation, so 0.5 is true; asInteger would make it 0.
      if (const auto* real = std::get_if<double>(&stored)) return *real != 0.0;
      return asInteger(stored) != 0;
    case ColumnKind::dateTime:
      return QDateTime::fromSecsSinceEpoch(asInteger(stored));
  }
  return {};
}

FieldValue readAs(ColumnKind kind, SqlValue&& stored) {
  if (auto* text = std::get_if<QString>(&stored); text != nullptr && kind == ColumnKind::text) return std::move(*text);
  return readAs(kind, std::as_const(stored));
}

std::optional<QByteArray> readBytes(const SqlValue& stored) {
  if (isNull(stored)) return std::nullopt;
  if (const auto* bytes = std::get_if<QByteArray>(&stored)) return *bytes;
  return std::get<QString>(readAs(ColumnKind::text, stored)).toUtf8();
}

QString fieldText(const FieldValue& value) {
  return std::visit(
      [](const auto& field) -> QString {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return QStringLiteral("null");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return QString::number(field);
        } else if constexpr (std::is_same_v<T, double>) {
          return doubleToText(field);
        } else if constexpr (std::is_same_v<T, bool>) {
          return field ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_same_v<T, QDateTime>) {
          return field.isValid() ? field.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                 : QStringLiteral("null");
        } else {
          return field;
        }
      },
      value);
}

std::size_t fieldHash(const FieldValue& value) {
  // The variant's index seeds the hash, as values of different alternatives are never equal:
  // integer 1 and boolean true start from different seeds.
  const std::size_t kind = value.index();
  return std::visit(
      [kind](const auto& field) -> std::size_t {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return kind;
        } else if constexpr (std::is_same_v<T, double>) {
          return qHash(field == 0.0 ? 0.0 : field, kind);  // 0.0 == -0.0
        } else if constexpr (std::is_same_v<T, QDateTime>) {
          // Equal date-times may carry different time zones, so the instant is hashed.
          return qHash(field.isValid() ? field.toMSecsSinceEpoch() : 0, kind);
        } else {
          return qHash(field, kind);
        }
      },
      value);
}

}  // namespace morvado
