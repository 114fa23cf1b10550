// CartModifier: a paid add-on chosen for a cart line (ginger in a tea). Its
// price is already in the line's item price and its name in the item name;
// the line keeps the list so that held carts and kitchen tickets can show it.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>

namespace morvado {

struct CartModifier {
  std::int64_t id = 0;  // the add-on's row in item_modifiers
  QString name;
  double extraPrice = 0;

  // {"id", "name", "extraPrice"} in that order.
  nlohmann::ordered_json toJson() const;
  // Missing or null keys give 0 and the empty text; a wrong type throws JsonFieldError.
  static CartModifier fromJson(const nlohmann::ordered_json& json);
};

}  // namespace morvado
