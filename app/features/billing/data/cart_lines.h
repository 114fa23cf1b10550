// Making and combining cart lines. Two lines are the same line when their items
// have the same id (1 or more) and an equal name; typed lines (id below 1) never
// merge and move no stock.
#pragma once

#include "features/billing/data/cart_item.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

// The made-up item of a line typed by hand: give it an id below 1. Unit NOS,
// no discounts, no stock, not tax-inclusive.
Item customCartItem(std::int64_t id, const QString& name, double price, double taxPercent = 0,
                    std::int64_t categoryId = 1);

bool isCustomCartLine(const CartItem& line);

// The item with its add-ons folded in: "Tea (+Ginger, +Honey)" at the price plus
// their extra prices. No add-ons: the item as it is.
Item itemWithModifiers(const Item& item, const std::vector<CartModifier>& modifiers);

// The existing lines with the incoming ones added: an incoming catalogue line
// that is the same line as one already there (or added before it) adds its
// quantity to that line; any other is appended. Neither list is changed.
std::vector<CartItem> mergeCartLines(const std::vector<CartItem>& existing, const std::vector<CartItem>& incoming);

}  // namespace morvado
