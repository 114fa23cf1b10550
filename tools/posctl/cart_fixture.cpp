/*
 * Turns a JSON cart file into the BillingState that posctl's commands work on. readCartFixture
 * reads and parses the file, readCart checks the cart object and its bill discount, and readLine
 * builds one CartItem for each entry of "lines". A fault in a field is thrown as JsonFieldError
 * and gains the line number and then the file name on its way up, so a caller catches it as
 * CartFixtureError.
 */
#include "cart_fixture.h"

#include "features/billing/data/cart_lines.h"
#include "core/utils/json_field.h"
#include "domain/decimal_text.h"
#include "fixture_keys.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace posctl {

namespace {

using Json = nlohmann::ordered_json;
using namespace morvado;

constexpr std::array<std::string_view, 2> kCartKeys{"discount", "lines"};
constexpr std::array<std::string_view, 9> kLineKeys{
    "id",      "name", "price", "quantity", "taxPercent", "discountPercent", "discountAmount", "priceIncludesTax",
    "sellUnit"};


template <class T>
T required(const std::optional<T>& value, const char* key) {
  if (!value) throw JsonFieldError("\"" + std::string(key) + "\" is missing");
  return *value;
}

CartItem readLine(const Json& line) {
  if (!line.is_object()) throw JsonFieldError("it is not an object");
  refuseUnknownKeys(line, kLineKeys);
  // Read once and stored twice, on the item and on the CartItem around it, so that the two copies
  // agree.
  const bool priceIncludesTax = readBool(line, "priceIncludesTax").value_or(false);
  Item item = customCartItem(readInteger(line, "id").value_or(0), required(readText(line, "name"), "name"),
                             required(readNumber(line, "price"), "price"), readNumber(line, "taxPercent").value_or(0));
  item.discountPercent = readNumber(line, "discountPercent").value_or(0);
  item.discountAmount = readNumber(line, "discountAmount").value_or(0);
  item.priceIncludesTax = priceIncludesTax;
  // Without the key the item keeps the unit that customCartItem gave it.
  item.sellUnit = readText(line, "sellUnit").value_or(item.sellUnit);
  return CartItem{
      .item = std::move(item),
      .quantity = readNumber(line, "quantity").value_or(1),
      .priceIncludesTax = priceIncludesTax,
  };
}

BillingState readCart(const Json& cart) {
  if (!cart.is_object()) throw JsonFieldError("the cart is not an object");
  refuseUnknownKeys(cart, kCartKeys);
  const auto lines = cart.find("lines");
  // An absent list is refused, but an empty one passes and gives a cart without items.
  if (lines == cart.end() || !lines->is_array()) throw JsonFieldError("\"lines\" is not a list");
  const double typed = readNumber(cart, "discount").value_or(0);
  const std::optional<Money> discount = Money::tryFromRupees(typed);
  if (!discount) throw JsonFieldError("\"discount\" is no amount the register takes");
  // Rounded to the paisa, it would be another discount than the one given.
  if (!hasAtMostDecimals(typed, 2)) throw JsonFieldError("The bill discount can have at most two decimals");
  BillingState state{.discount = *discount};
  for (std::size_t index = 0; index < lines->size(); ++index) {
    try {
      state.items.push_back(readLine((*lines)[index]));
    } catch (const JsonFieldError& error) {
      throw JsonFieldError("line " + std::to_string(index + 1) + ": " + error.what());
    }
  }
  return state;
}

}  // namespace

BillingState readCartFixture(const QString& path) {
  const std::string name = path.toStdString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw CartFixtureError(name + ": cannot be read (" + file.errorString().toStdString() + ")");
  }
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value,
  // which the next line must test before the cart is used.
  const Json cart = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (cart.is_discarded()) throw CartFixtureError(name + ": not JSON text");
  try {
    return readCart(cart);
  } catch (const JsonFieldError& error) {
    throw CartFixtureError(name + ": " + error.what());
  }
}

}  // namespace posctl
