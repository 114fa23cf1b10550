// HeldCartCodec: cart lines as the JSON text of held_bills.items_json,
// held_bills.last_kot_items_json and kot_tickets.items_json; the table screens
// and the waiter link read and write the same text. One object per line, 18
// keys in a fixed order, no blanks:
//
//   [{"id":12,"name":"Masala Tea (+Ginger)","code":null,"categoryId":3,"price":25.0,...,
//     "qty":2.0,"priceIncludesTax":true,"modifiers":[{"id":4,"name":"Ginger","extraPrice":5.0}],
//     "presetQuantity":null}]
//
// Equal lines give byte-equal texts, so a stored text can be compared with a
// fresh encoding to see whether a table's lines changed.
#pragma once

#include "features/billing/data/cart_item.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace morvado {

// The current catalogue rows of held lines, by item id.
using LiveItems = std::unordered_map<std::int64_t, Item>;

// A held text that cannot be read; what() is the sentence for the user. Such a
// cart is never taken for an empty one: its row stays as it is.
class HeldCartReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeldCartCodec {
 public:
  HeldCartCodec() = delete;

  // Throws std::invalid_argument for a line holding a NaN or an infinity.
  static QString encode(const std::vector<CartItem>& lines);
  // All lines or none: any text that is not an array of well-formed lines throws
  // HeldCartReadError ("[]" is the empty cart). Stock, sort order, low-stock
  // level and a missing cost price come from the live row; the rest is as held.
  static std::vector<CartItem> decode(const QString& text, const LiveItems& liveItems = {});
  // The line totals less the discount, not clamped: a held cart in a list.
  static Money total(const std::vector<CartItem>& lines, Money discount);
};

}  // namespace morvado
