/*
 * Carries menu, tables, orders and results between register and phone as JSON, and works out what
 * a line costs. The toJson methods leave out several fields when they are false, empty or zero,
 * and the fromJson side fills in the same value, so the two have to change together. A required
 * key that is missing or a list of the wrong shape throws JsonFieldError, while optional keys fall
 * back to a default. Values are checked for shape here, not for sense, such as a quantity's range.
 */
#include "features/waiter/data/waiter_protocol.h"

#include "core/utils/json_field.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void missingKey(const char* key) { throw JsonFieldError("\"" + std::string(key) + "\" is missing"); }

QString requiredText(const Json& json, const char* key) {
  std::optional<QString> text = readText(json, key);
  if (!text) missingKey(key);
  return *text;
}

double requiredNumber(const Json& json, const char* key) {
  const std::optional<double> number = readNumber(json, key);
  if (!number) missingKey(key);
  return *number;
}

std::int64_t requiredInteger(const Json& json, const char* key) {
  const std::optional<std::int64_t> number = readInteger(json, key);
  if (!number) missingKey(key);
  return *number;
}

// The objects of an optional array, each read by `read`; none gives an empty list.
template <class T, class Read>
std::vector<T> readObjects(const Json& json, const char* key, Read read) {
  // A missing key and null both mean none, which fits toJson leaving an empty list out. One
  // element of the wrong kind fails the whole list.
  std::vector<T> values;
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return values;
  if (!found->is_array()) throw JsonFieldError("\"" + std::string(key) + "\" is not a list");
  for (const Json& element : *found) {
    if (!element.is_object()) throw JsonFieldError("\"" + std::string(key) + "\" holds a value that is no object");
    values.push_back(read(element));
  }
  return values;
}

// toStdString gives UTF-8, the encoding the JSON library expects in strings.
Json text(const QString& value) { return value.toStdString(); }

}  // namespace

Json WaiterTableLine::toJson() const {
  return Json{{"name", text(name)}, {"qty", qty}, {"total", total}};
}

WaiterTableLine WaiterTableLine::fromJson(const Json& json) {
  return {.name = requiredText(json, "name"),
          .qty = requiredNumber(json, "qty"),
          .total = readNumber(json, "total").value_or(0)};
}

Json WaiterTable::toJson() const {
  Json json{{"id", text(id)}, {"name", text(name)}, {"occupied", occupied}};
  if (billed) json["billed"] = true;
  json["itemCount"] = itemCount;
  json["total"] = total;
  // Left out when empty, so a reader gets the same empty list for a table without lines and for a
  // snapshot taken without them.
  if (!lines.empty()) {
    Json rows = Json::array();
    for (const WaiterTableLine& line : lines) rows.push_back(line.toJson());
    json["lines"] = std::move(rows);
  }
  return json;
}

WaiterTable WaiterTable::fromJson(const Json& json) {
  return {.id = requiredText(json, "id"),
          .name = requiredText(json, "name"),
          .occupied = readBool(json, "occupied").value_or(false),
          .billed = readBool(json, "billed").value_or(false),
          .itemCount = readNumber(json, "itemCount").value_or(0),
          .total = readNumber(json, "total").value_or(0),
          .lines = readObjects<WaiterTableLine>(json, "lines", WaiterTableLine::fromJson)};
}

Json WaiterCategory::toJson() const { return Json{{"id", id}, {"name", text(name)}}; }

WaiterCategory WaiterCategory::fromJson(const Json& json) {
  return {.id = requiredInteger(json, "id"), .name = requiredText(json, "name")};
}

Json WaiterModifier::toJson() const { return Json{{"id", id}, {"name", text(name)}, {"extraPrice", extraPrice}}; }

WaiterModifier WaiterModifier::fromJson(const Json& json) {
  return {.id = requiredInteger(json, "id"),
          .name = requiredText(json, "name"),
          .extraPrice = readNumber(json, "extraPrice").value_or(0)};
}

Json WaiterMenuItem::toJson() const {
  Json json{{"id", id}, {"name", text(name)}, {"price", price}, {"categoryId", categoryId}, {"available", available}};
  if (!modifiers.empty()) {
    Json list = Json::array();
    for (const WaiterModifier& modifier : modifiers) list.push_back(modifier.toJson());
    json["modifiers"] = std::move(list);
  }
  if (tax > 0) json["tax"] = tax;
  if (taxIncl) json["taxIncl"] = true;
  if (discPct > 0) json["discPct"] = discPct;
  if (discAmt > 0) json["discAmt"] = discAmt;
  return json;
}

// Id, name and price must be there; an item without an availability mark counts as available.
WaiterMenuItem WaiterMenuItem::fromJson(const Json& json) {
  return {.id = requiredInteger(json, "id"),
          .name = requiredText(json, "name"),
          .price = requiredNumber(json, "price"),
          .categoryId = readInteger(json, "categoryId").value_or(0),
          .available = readBool(json, "available").value_or(true),
          .modifiers = readObjects<WaiterModifier>(json, "modifiers", WaiterModifier::fromJson),
          .tax = readNumber(json, "tax").value_or(0),
          .taxIncl = readBool(json, "taxIncl").value_or(false),
          .discPct = readNumber(json, "discPct").value_or(0),
          .discAmt = readNumber(json, "discAmt").value_or(0)};
}

// Discount first, then tax on what is left. Two at 100 with 10 percent off and 5 percent tax: 200,
// less 20, plus 9, gives 189.
double WaiterMenuItem::lineTotal(double unitPrice, double qty) const {
  const double gross = unitPrice * qty;
  // An amount off counts per unit and goes before a percentage, which is held between 0 and 100.
  double discount = discAmt > 0 ? discAmt * qty : gross * std::clamp(discPct, 0.0, 100.0) / 100;
  // An amount larger than the price makes the line free, not negative.
  if (discount > gross) discount = gross;
  double net = gross - discount;
  if (!taxIncl && tax > 0) net += net * tax / 100;
  // Rounds to two decimals. The small addition lifts halves that a double holds slightly too low:
  // 1.005 * 100 is 100.49999999999999 and would give 1.00, with it 1.01.
  return std::round(net * 100 + 0.0000001) / 100;
}

WaiterMenu WaiterMenu::fromJson(const Json& json) {
  WaiterMenu menu;
  // Without the key the currency set in WaiterMenu stands.
  if (std::optional<QString> currency = readText(json, "currency")) menu.currency = *currency;
  menu.categories = readObjects<WaiterCategory>(json, "categories", WaiterCategory::fromJson);
  menu.items = readObjects<WaiterMenuItem>(json, "items", WaiterMenuItem::fromJson);
  menu.tables = readObjects<WaiterTable>(json, "tables", WaiterTable::fromJson);
  return menu;
}

Json WaiterOrderLine::toJson() const {
  Json json{{"itemId", itemId}, {"qty", qty}};
  if (!modifierIds.empty()) json["modifierIds"] = modifierIds;
  const QString trimmed = note.trimmed();
  if (!trimmed.isEmpty()) json["note"] = text(trimmed);
  return json;
}

WaiterOrderLine WaiterOrderLine::fromJson(const Json& json) {
  WaiterOrderLine line{.itemId = requiredInteger(json, "itemId"), .qty = requiredNumber(json, "qty")};
  const auto ids = json.find("modifierIds");
  if (ids != json.end() && !ids->is_null()) {
    if (!ids->is_array()) throw JsonFieldError("\"modifierIds\" is not a list");
    // Wrapped into an object of one key, because requiredInteger reads by key; an error then names
    // modifierIds.
    for (const Json& id : *ids) line.modifierIds.push_back(requiredInteger(Json{{"modifierIds", id}}, "modifierIds"));
  }
  line.note = readText(json, "note").value_or(QString()).trimmed();
  return line;
}

const char* kotOutcomeName(KotOutcome outcome) {
  switch (outcome) {
    case KotOutcome::printed: return "printed";
    case KotOutcome::off: return "off";
    case KotOutcome::unconfirmed: return "unconfirmed";
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case KotOutcome::failed: break;
  }
  return "failed";
}

KotOutcome kotOutcomeFromName(const std::optional<QString>& name) {
  // Compares with kotOutcomeName, so the words stand in one place; a new outcome has to join this
  // list. A missing or unknown word reads as failed and so cannot pass for a printed ticket.
  for (KotOutcome outcome : {KotOutcome::printed, KotOutcome::off, KotOutcome::failed, KotOutcome::unconfirmed}) {
    if (name && *name == QLatin1String(kotOutcomeName(outcome))) return outcome;
  }
  return KotOutcome::failed;
}

// ok is always true, as a result exists only for an order that was placed. The unconfirmed KOT
// itself is not written; the phone learns only the outcome and the reason.
Json WaiterOrderResult::toJson() const {
  Json json{{"ok", true}, {"kot", kotOutcomeName(kot)}};
  if (kotError) json["kotError"] = text(*kotError);
  json["table"] = table.toJson();
  return json;
}

WaiterOrderResult WaiterOrderResult::fromJson(const Json& json) {
  const auto table = json.find("table");
  if (table == json.end() || !table->is_object()) throw JsonFieldError("\"table\" is not an object");
  return {.kot = kotOutcomeFromName(readText(json, "kot")),
          .kotError = readText(json, "kotError"),
          .table = WaiterTable::fromJson(*table)};
}

}  // namespace morvado
