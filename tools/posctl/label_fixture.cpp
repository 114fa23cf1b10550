/*
 * Reads a JSON file of items into the entries the label printing takes. The file is read and
 * parsed whole, then the top object and each item are checked for unknown keys and missing fields
 * before anything is returned. Field errors raised along the way carry no file name;
 * readLabelFixture adds it and rethrows them as the one error type its callers catch.
 */
#include "label_fixture.h"

#include "core/utils/json_field.h"
#include "fixture_keys.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <array>
#include <string_view>

namespace posctl {

namespace {

using Json = nlohmann::ordered_json;
using namespace morvado;


LabelSheetEntry readEntry(const Json& json) {
  if (!json.is_object()) throw JsonFieldError("an item is not an object");
  refuseUnknownKeys(json, std::array<std::string_view, 4>{"name", "code", "price", "count"});
  const std::optional<QString> name = readText(json, "name");
  const std::optional<double> price = readNumber(json, "price");
  // This tests whether the fields are present, not their values: a price of 0 passes, a missing
  // price does not.
  if (!name || !price) throw JsonFieldError("an item needs \"name\" and \"price\"");
  LabelSheetEntry entry{.count = int(readInteger(json, "count").value_or(1))};
  entry.item.name = *name;
  entry.item.price = *price;
  entry.item.code = readText(json, "code");
  return entry;
}

LabelFixture labelFixtureFromJson(const Json& json) {
  if (!json.is_object()) throw JsonFieldError("the fixture is not an object");
  refuseUnknownKeys(json, std::array<std::string_view, 2>{"currency", "items"});
  const auto items = json.find("items");
  // An absent "items" and one of another type get the same message. An empty list is accepted
  // here; how many entries are needed is left to the caller.
  if (items == json.end() || !items->is_array()) throw JsonFieldError("\"items\" is not a list");
  LabelFixture fixture{.currencySymbol = readText(json, "currency").value_or(QStringLiteral("₹"))};
  for (const Json& item : *items) fixture.entries.push_back(readEntry(item));
  return fixture;
}

}  // namespace

LabelFixture readLabelFixture(const QString& path) {
  const std::string name = path.toStdString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw LabelFixtureError(name + ": cannot be read (" + file.errorString().toStdString() + ")");
  }
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests.
  const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (json.is_discarded()) throw LabelFixtureError(name + ": not JSON text");
  try {
    return labelFixtureFromJson(json);
  } catch (const JsonFieldError& error) {
    throw LabelFixtureError(name + ": " + error.what());
  }
}

}  // namespace posctl
