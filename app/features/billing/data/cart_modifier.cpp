/*
 * Converts a cart add-on to a JSON object and back under the same three keys, so fromJson can read
 * what toJson wrote.
 */
#include "features/billing/data/cart_modifier.h"

#include "core/utils/json_field.h"

namespace morvado {

nlohmann::ordered_json CartModifier::toJson() const {
  // ordered_json keeps insertion order, so the order of these assignments is the key order.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id;
  json["name"] = name.toStdString();
  json["extraPrice"] = extraPrice;
  return json;
}

CartModifier CartModifier::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw JsonFieldError("an add-on is not an object");
  return CartModifier{
      .id = readInteger(json, "id").value_or(0),
      .name = readText(json, "name").value_or(QString()),
      .extraPrice = readNumber(json, "extraPrice").value_or(0),
  };
}

}  // namespace morvado
