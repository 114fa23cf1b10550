// How a bill is served; a cart may have none. held_bills and bills store the
// storage text ("dine_in", "takeaway", "delivery"), NULL for none.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace morvado {

enum class OrderType { dineIn, takeaway, delivery };

inline constexpr std::array<std::pair<OrderType, const char*>, 3> kOrderTypeStorage{{
    {OrderType::dineIn, "dine_in"},
    {OrderType::takeaway, "takeaway"},
    {OrderType::delivery, "delivery"},
}};

inline QString orderTypeStorage(OrderType type) {
  for (const auto& [value, text] : kOrderTypeStorage) {
    if (value == type) return QString::fromLatin1(text);
  }
  return {};
}

inline std::optional<QString> orderTypeStorage(std::optional<OrderType> type) {
  return type ? std::optional<QString>(orderTypeStorage(*type)) : std::nullopt;
}

// What screens and kitchen slips show: "Dine-in", "Takeaway", "Delivery".
inline QString orderTypeLabel(OrderType type) {
  switch (type) {
    case OrderType::dineIn:
      return QStringLiteral("Dine-in");
    case OrderType::takeaway:
      return QStringLiteral("Takeaway");
    case OrderType::delivery:
      return QStringLiteral("Delivery");
  }
  return {};
}

// The exact storage text only ("Dine_in" is none); none stays none.
inline std::optional<OrderType> orderTypeFromStorage(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  for (const auto& [value, stored] : kOrderTypeStorage) {
    if (*text == QLatin1String(stored)) return value;
  }
  return std::nullopt;
}

}  // namespace morvado
