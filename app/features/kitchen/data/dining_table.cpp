/*
 * Turns a dining table into a JSON object and back, and builds the label of a merged group.
 * Reading is strict: a missing required text or an unusable seat count throws instead of being
 * replaced by a default.
 */
#include "features/kitchen/data/dining_table.h"

#include "core/utils/json_field.h"

#include <QStringList>

#include <limits>
#include <string>

namespace morvado {

namespace {

QString requiredText(const nlohmann::ordered_json& json, const char* key) {
  std::optional<QString> text = readText(json, key);
  if (!text) throw JsonFieldError("\"" + std::string(key) + "\" is missing");
  return *text;
}

// Read as 64 bits and checked before narrowing: 3000000000 would not fit an int, so it throws
// rather than turning into another number. Zero and negative counts pass.
std::optional<int> readSeats(const nlohmann::ordered_json& json) {
  const std::optional<std::int64_t> seats = readInteger(json, "seats");
  if (seats && (*seats < std::numeric_limits<int>::min() || *seats > std::numeric_limits<int>::max())) {
    throw JsonFieldError("\"seats\" is out of range");
  }
  return seats ? std::optional<int>(static_cast<int>(*seats)) : std::nullopt;
}

}  // namespace

nlohmann::ordered_json DiningTable::toJson() const {
  // ordered_json keeps insertion order, so the keys are written in the order assigned below.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id.toStdString();
  json["name"] = name.toStdString();
  json["occupied"] = occupied;
  if (seats) json["seats"] = *seats;
  if (mergedInto) json["mergedInto"] = mergedInto->toStdString();
  return json;
}

DiningTable DiningTable::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw JsonFieldError("a table is not an object");
  return DiningTable{
      .id = requiredText(json, "id"),
      .name = requiredText(json, "name"),
      .occupied = readBool(json, "occupied").value_or(false),
      .seats = readSeats(json),
      .mergedInto = readText(json, "mergedInto"),
  };
}

QString mergedTablesLabel(const QString& hostId, const QString& hostName, const std::vector<DiningTable>& tables) {
  QStringList names{hostName};
  for (const DiningTable& guest : tables) {
    // An unmerged table has no value here and so never equals the host's id. Only direct guests
    // match; a guest of a guest is not followed.
    if (guest.mergedInto == hostId) names << guest.name;
  }
  return names.join(QStringLiteral(" + "));
}

}  // namespace morvado
