/*
 * Writes cart lines as a JSON array and rebuilds them from such text. Encoding makes one object
 * per line; decoding parses the whole text first, then reads it line by line, combining the held
 * values with the current catalogue row where one is given. A problem found in a field is thrown
 * as JsonFieldError, and decode turns it into a HeldCartReadError that names the line. Nothing is
 * kept between calls.
 */
#include "features/billing/data/held_cart_codec.h"

#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

#include <string>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

Json numberOrNull(const std::optional<double>& number) { return number ? Json(*number) : Json(nullptr); }

// The ordered JSON type keeps keys in the order they are assigned here, so moving an assignment
// changes the stored text and makes an unchanged cart look changed. An absent optional is written
// as null, not left out, so the keys are the same for every line.
Json lineJson(const CartItem& line) {
  const Item& item = line.item;
  Json modifiers = Json::array();
  for (const CartModifier& modifier : line.modifiers) modifiers.push_back(modifier.toJson());
  Json json = Json::object();
  json["id"] = item.id;
  json["name"] = item.name.toStdString();
  json["code"] = textOrNull(item.code);
  json["categoryId"] = item.categoryId;
  json["price"] = item.price;
  json["taxPercent"] = item.taxPercent;
  json["discountPercent"] = item.discountPercent;
  json["discountAmount"] = item.discountAmount;
  json["hsnCode"] = textOrNull(item.hsnCode);
  json["imagePath"] = textOrNull(item.imagePath);
  json["unlimitedStock"] = item.unlimitedStock;
  // The item's own flag, apart from the line's flag stored below as priceIncludesTax; the two may
  // differ, so each has its key.
  json["itemPriceIncludesTax"] = item.priceIncludesTax;
  json["sellUnit"] = item.sellUnit.toStdString();
  json["costPrice"] = numberOrNull(item.costPrice);
  json["qty"] = line.quantity;
  json["priceIncludesTax"] = line.priceIncludesTax;
  json["modifiers"] = std::move(modifiers);
  json["presetQuantity"] = numberOrNull(line.presetQuantity);
  return json;
}

template <class T>
T required(const std::optional<T>& value, const char* key) {
  if (!value) throw JsonFieldError("\"" + std::string(key) + "\" is missing");
  return *value;
}

std::vector<CartModifier> readModifiers(const Json& line) {
  const auto found = line.find("modifiers");
  // A missing key and a null both mean no modifiers; another value that is not an array rejects
  // the line.
  if (found == line.end() || found->is_null()) return {};
  if (!found->is_array()) throw JsonFieldError("\"modifiers\" is not a list");
  std::vector<CartModifier> modifiers;
  modifiers.reserve(found->size());
  for (const Json& modifier : *found) modifiers.push_back(CartModifier::fromJson(modifier));
  return modifiers;
}

// Only id, name, price and quantity must be present; other fields fall back to a default, to none
// or to the live row.
CartItem readLine(const Json& line, const LiveItems& liveItems) {
  if (!line.is_object()) throw JsonFieldError("it is not an object");
  const std::int64_t id = required(readInteger(line, "id"), "id");
  const auto liveRow = liveItems.find(id);
  const Item* live = liveRow == liveItems.end() ? nullptr : &liveRow->second;
  const std::optional<double> heldCostPrice = readNumber(line, "costPrice");
  // Without a live row, stock and sort order are 0 and the low-stock level is none. A held cost
  // price wins over the live one, so a later catalogue change does not alter it.
  Item item{
      .id = id,
      .name = required(readText(line, "name"), "name"),
      .code = readText(line, "code"),
      .categoryId = readInteger(line, "categoryId").value_or(1),
      .price = required(readNumber(line, "price"), "price"),
      .taxPercent = readNumber(line, "taxPercent").value_or(0),
      .discountPercent = readNumber(line, "discountPercent").value_or(0),
      .discountAmount = readNumber(line, "discountAmount").value_or(0),
      .hsnCode = readText(line, "hsnCode"),
      .imagePath = readText(line, "imagePath"),
      .stockQty = live ? live->stockQty : 0,
      .unlimitedStock = readBool(line, "unlimitedStock").value_or(false),
      .isActive = true,
      .sortOrder = live ? live->sortOrder : 0,
      .priceIncludesTax = readBool(line, "itemPriceIncludesTax").value_or(false),
      .sellUnit = readText(line, "sellUnit").value_or(QStringLiteral("NOS")),
      .costPrice = heldCostPrice ? heldCostPrice
                   : live        ? live->costPrice
                                 : std::nullopt,
      .lowStockThreshold = live ? live->lowStockThreshold : std::nullopt,
  };
  return CartItem{
      .item = std::move(item),
      .quantity = required(readNumber(line, "qty"), "qty"),
      .priceIncludesTax = readBool(line, "priceIncludesTax").value_or(false),
      .modifiers = readModifiers(line),
      .presetQuantity = readNumber(line, "presetQuantity"),
  };
}

[[noreturn]] void unreadable(const std::string& reason) {
  throw HeldCartReadError("The saved cart cannot be read: " + reason + ".");
}

}  // namespace

QString HeldCartCodec::encode(const std::vector<CartItem>& lines) {
  Json json = Json::array();
  for (const CartItem& line : lines) json.push_back(lineJson(line));
  return jsonText(json);
}

std::vector<CartItem> HeldCartCodec::decode(const QString& text, const LiveItems& liveItems) {
  // With exceptions switched off, bad text gives a discarded value, which has to be tested before
  // anything else is asked of it.
  const Json json = Json::parse(text.toStdString(), nullptr, false);
  if (json.is_discarded()) unreadable("it is not JSON text");
  if (!json.is_array()) unreadable("it is not a list of lines");
  std::vector<CartItem> lines;
  lines.reserve(json.size());
  for (std::size_t index = 0; index < json.size(); ++index) {
    try {
      lines.push_back(readLine(json[index], liveItems));
    } catch (const JsonFieldError& error) {
      // Counted from 1 for the reader. The throw leaves decode, so the lines read so far are
      // dropped.
      unreadable("line " + std::to_string(index + 1) + ": " + error.what());
    }
  }
  return lines;
}

Money HeldCartCodec::total(const std::vector<CartItem>& lines, Money discount) {
  Money sum;
  for (const CartItem& line : lines) sum += line.total();
  return sum - discount;
}

}  // namespace morvado
