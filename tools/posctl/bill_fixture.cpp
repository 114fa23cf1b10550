/*
 * Turns a JSON bill fixture into the row types, shop profile and category names that the receipt
 * code takes. The file is parsed first, then billFixtureFromJson reads its sections, using the
 * generated column descriptions to decide which keys a row may have and how each is read. Helpers
 * throw JsonFieldError about a single key, and the callers put the section or line number in front
 * of it. readBillFixture finally adds the file name and rethrows it as BillFixtureError.
 */
#include "bill_fixture.h"

#include "core/database/archived_bill_mappers.h"
#include "core/utils/json_field.h"
#include "fixture_keys.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace posctl {

namespace {

using Json = nlohmann::ordered_json;
using namespace morvado;

constexpr std::array<std::string_view, 7> kFixtureKeys{"bill", "items", "archivedBill", "archivedItems",
                                                       "shop",  "categories", "currency"};
constexpr std::array<std::string_view, 2> kCurrencyKeys{"symbol", "totalOnly"};


// Returns a reference into the given document, which must outlive it. A missing key and a value of
// another type give the same message.
const Json& objectAt(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_object()) throw JsonFieldError("\"" + std::string(key) + "\" is not an object");
  return *found;
}

// A column's default that is a plain number (0.0, 0, false as 0); a default
// computed by SQLite (the current time) is not one.
std::optional<double> constantDefault(const ColumnInfo& column) {
  if (column.defaultSql == nullptr) return std::nullopt;
  bool isNumber = false;
  // "0.0" and "0" convert, while an SQL expression or a quoted text does not and counts as no
  // constant default.
  const double value = QString::fromLatin1(column.defaultSql).toDouble(&isNumber);
  return isNumber ? std::optional<double>(value) : std::nullopt;
}

// Takes the value from the JSON if there is one, then null for a nullable column, then the
// column's constant default, and otherwise reports the key as missing. An empty optional from a
// reader leaves the first switch and goes on to these later rules.
FieldValue readField(const Json& row, const ColumnInfo& column) {
  const char* key = column.field;
  switch (column.kind) {
    case ColumnKind::integer:
      if (const auto value = readInteger(row, key)) return *value;
      break;
    case ColumnKind::real:
      if (const auto value = readNumber(row, key)) return *value;
      break;
    case ColumnKind::text:
      if (auto value = readText(row, key)) return *value;
      break;
    case ColumnKind::boolean:
      if (const auto value = readBool(row, key)) return *value;
      break;
    case ColumnKind::dateTime:
      if (const auto value = readText(row, key)) {
        // A text without a UTC offset is taken as local time, so the same fixture means another
        // instant in another time zone.
        const QDateTime at = QDateTime::fromString(*value, Qt::ISODate);
        if (!at.isValid()) throw JsonFieldError("\"" + std::string(key) + "\" is not a date and time");
        return at;
      }
      break;
  }
  // Comes before the default: a nullable column left out of the fixture is null even if its schema
  // has a default value.
  if (column.nullable) return std::monostate{};
  const std::optional<double> fallback = constantDefault(column);
  if (!fallback) throw JsonFieldError("\"" + std::string(key) + "\" is missing");
  // The default was parsed as a double and is turned into the type of the column's kind: a default
  // of 0 becomes the integer 0 or false, and stays 0.0 for a real column.
  switch (column.kind) {
    case ColumnKind::integer: return static_cast<std::int64_t>(*fallback);
    case ColumnKind::boolean: return *fallback != 0;
    default: return *fallback;
  }
}

// Builds a row of any generated table from its column list. The JSON keys are the columns' field
// names, and the values are collected in column order for fromFields.
template <class Table>
typename Table::Row readRow(const Json& row) {
  if (!row.is_object()) throw JsonFieldError("it is not an object");
  const std::span<const ColumnInfo> columns = Table::tableInfo().columns();
  // Checked before any value is read, so a misspelt key is reported under its own name. Otherwise
  // it would be dropped and its column quietly filled with null or a default.
  for (const auto& [key, value] : row.items()) {
    const bool known = std::any_of(columns.begin(), columns.end(),
                                   [&key](const ColumnInfo& column) { return key == column.field; });
    if (!known) throw JsonFieldError("unknown key \"" + key + "\"");
  }
  FieldValues fields;
  for (const ColumnInfo& column : columns) fields.push_back(readField(row, column));
  return Table::Row::fromFields(std::move(fields));
}

// An empty list is accepted and gives no rows, but a missing one is an error.
template <class Table>
std::vector<typename Table::Row> readRows(const Json& fixture, const char* key) {
  const auto rows = fixture.find(key);
  if (rows == fixture.end() || !rows->is_array()) throw JsonFieldError("\"" + std::string(key) + "\" is not a list");
  std::vector<typename Table::Row> read;
  for (std::size_t index = 0; index < rows->size(); ++index) {
    try {
      read.push_back(readRow<Table>((*rows)[index]));
    } catch (const JsonFieldError& error) {
      // Lines are counted from 1 in messages: a number in place of the second line gives "items 2:
      // it is not an object".
      throw JsonFieldError(std::string(key) + " " + std::to_string(index + 1) + ": " + error.what());
    }
  }
  return read;
}

// The lookup is inside the try as well, so a bill of the wrong type is also reported with its
// section name in front.
template <class Table>
typename Table::Row readBillRow(const Json& fixture, const char* key) {
  try {
    return readRow<Table>(objectAt(fixture, key));
  } catch (const JsonFieldError& error) {
    throw JsonFieldError(std::string(key) + ": " + error.what());
  }
}

// Pairs a JSON key with the profile member it fills. The pointer to member lets one loop in
// readShop set all the texts.
struct TextField {
  const char* key;
  QString ShopProfile::*field;
};
struct FlagField {
  const char* key;
  bool ShopProfile::*field;
};

// This table and the one for flags serve both the check for unknown keys and the reading, so a new
// text or flag needs only an entry here. The logo path is handled apart because it is an optional.
constexpr std::array kShopTexts{
    TextField{"shopName", &ShopProfile::shopName},
    TextField{"address", &ShopProfile::address},
    TextField{"phone", &ShopProfile::phone},
    TextField{"taxId", &ShopProfile::taxId},
    TextField{"receiptFooterLine1", &ShopProfile::receiptFooterLine1},
    TextField{"receiptFooterLine2", &ShopProfile::receiptFooterLine2},
    TextField{"receiptColItem", &ShopProfile::receiptColItem},
    TextField{"receiptColQty", &ShopProfile::receiptColQty},
    TextField{"receiptColPrice", &ShopProfile::receiptColPrice},
    TextField{"receiptColTax", &ShopProfile::receiptColTax},
    TextField{"receiptColTotal", &ShopProfile::receiptColTotal},
    TextField{"receiptItemCountLabel", &ShopProfile::receiptItemCountLabel},
};
constexpr std::array kShopFlags{
    FlagField{"printCategoryWise", &ShopProfile::printCategoryWise},
    FlagField{"receiptShowQtyColumn", &ShopProfile::receiptShowQtyColumn},
    FlagField{"receiptShowPriceColumn", &ShopProfile::receiptShowPriceColumn},
    FlagField{"receiptShowTaxColumn", &ShopProfile::receiptShowTaxColumn},
    FlagField{"receiptShowTaxLine", &ShopProfile::receiptShowTaxLine},
    FlagField{"receiptShowItemDecimals", &ShopProfile::receiptShowItemDecimals},
    FlagField{"receiptShowItemCount", &ShopProfile::receiptShowItemCount},
};

ShopProfile readShop(const Json& shop) {
  ShopProfile profile;
  for (const auto& [key, value] : shop.items()) {
    const bool known =
        key == "logoPath" ||
        std::any_of(kShopTexts.begin(), kShopTexts.end(), [&key](const TextField& text) { return key == text.key; }) ||
        std::any_of(kShopFlags.begin(), kShopFlags.end(), [&key](const FlagField& flag) { return key == flag.key; });
    if (!known) throw JsonFieldError("unknown key \"" + key + "\"");
  }
  for (const TextField& text : kShopTexts) {
    // A key that is left out keeps the value ShopProfile starts with.
    if (auto value = readText(shop, text.key)) profile.*text.field = *value;
  }
  for (const FlagField& flag : kShopFlags) {
    if (const auto value = readBool(shop, flag.key)) profile.*flag.field = *value;
  }
  // Assigned even when the key is absent, so without it the profile has no logo path.
  profile.logoPath = readText(shop, "logoPath");
  return profile;
}

// JSON keys are texts, so the item ids are parsed from them: {"12": "Drinks"} gives the name
// Drinks to item 12. Two spellings of one number, such as "7" and "07", are the same item, and the
// later one wins.
CategoryNameByItemId readCategories(const Json& categories) {
  CategoryNameByItemId names;
  for (const auto& [key, value] : categories.items()) {
    bool isId = false;
    const std::int64_t id = QString::fromStdString(key).toLongLong(&isId);
    if (!isId) throw JsonFieldError("\"" + key + "\" is not an item id");
    if (!value.is_string()) throw JsonFieldError("\"" + key + "\" is not a text");
    names[id] = QString::fromStdString(value.get<std::string>());
  }
  return names;
}

// Reads the bill and its lines first, then the optional sections. Without "shop" or "categories"
// those parts of the result keep their initial state.
BillFixture billFixtureFromJson(const Json& fixture) {
  if (!fixture.is_object()) throw JsonFieldError("the fixture is not an object");
  refuseUnknownKeys(fixture, kFixtureKeys);
  BillFixture read;
  const bool archived = fixture.contains("archivedBill");
  // Equal answers mean that both keys are present or both are absent, and either case is refused.
  // After this, archived alone decides which pair of sections is read.
  if (archived == fixture.contains("bill")) throw JsonFieldError("give one of \"bill\" and \"archivedBill\"");
  if (archived) {
    // Archived rows are read by the archive tables' own columns and then converted, so callers get
    // the same types for both sorts of bill.
    read.bill = billFromArchived(readBillRow<ArchivedBillsTable>(fixture, "archivedBill"));
    for (const ArchivedBillItem& line : readRows<ArchivedBillItemsTable>(fixture, "archivedItems")) {
      read.items.push_back(billItemFromArchived(line));
    }
  } else {
    read.bill = readBillRow<BillsTable>(fixture, "bill");
    read.items = readRows<BillItemsTable>(fixture, "items");
  }
  if (fixture.contains("shop")) {
    try {
      read.shop = readShop(objectAt(fixture, "shop"));
    } catch (const JsonFieldError& error) {
      throw JsonFieldError(std::string("shop: ") + error.what());
    }
  }
  if (fixture.contains("categories")) {
    try {
      read.categories = readCategories(objectAt(fixture, "categories"));
    } catch (const JsonFieldError& error) {
      throw JsonFieldError(std::string("categories: ") + error.what());
    }
  }
  // The rupee sign is set before the optional section is looked at, so it holds both when
  // "currency" is absent and when it gives no "symbol".
  read.currencySymbol = QStringLiteral("\u20B9");
  if (fixture.contains("currency")) {
    const Json& currency = objectAt(fixture, "currency");
    refuseUnknownKeys(currency, kCurrencyKeys);
    read.currencySymbol = readText(currency, "symbol").value_or(read.currencySymbol);
    read.symbolOnTotalOnly = readBool(currency, "totalOnly").value_or(false);
  }
  return read;
}

}  // namespace

BillFixture readBillFixture(const QString& path) {
  const std::string name = path.toStdString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw BillFixtureError(name + ": cannot be read (" + file.errorString().toStdString() + ")");
  }
  // With exceptions turned off, a syntax error gives a discarded value, which the next line turns
  // into this file's own error.
  const Json fixture = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (fixture.is_discarded()) throw BillFixtureError(name + ": not JSON text");
  try {
    BillFixture read = billFixtureFromJson(fixture);
    // An empty path is left alone, since joining it would give the folder itself. In
    // fixtures/a.json, "logo.png" becomes fixtures/logo.png; QDir::filePath returns an absolute
    // path unchanged.
    if (read.shop.logoPath && !read.shop.logoPath->isEmpty()) {
      read.shop.logoPath = QFileInfo(path).dir().filePath(*read.shop.logoPath);
    }
    return read;
  } catch (const JsonFieldError& error) {
    throw BillFixtureError(name + ": " + error.what());
  }
}

}  // namespace posctl
