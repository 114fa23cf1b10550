// CartItem: one line of a cart and the prices of that line. Lines are values:
// a change makes a new line (copyWith), never edits one that a cart holds.
//
//   CartItem line{.item = tea, .quantity = 2, .priceIncludesTax = true};
//   line.total();   // what the line adds to the bill, tax included, in paise
#pragma once

#include "core/database/generated/items_table.h"
#include "features/billing/data/cart_modifier.h"
#include "domain/line_amounts.h"
#include "domain/sell_unit.h"

#include <optional>
#include <vector>

namespace morvado {

struct CartItem {
  // The catalogue row as sold: its name may carry add-on or preset suffixes and
  // its price a wholesale, preset or changed price. Typed lines have an id below 1.
  Item item;
  double quantity = 0;
  bool priceIncludesTax = false;  // item.price already contains the tax
  std::vector<CartModifier> modifiers;
  // Stock units one line unit takes when sold through a price preset (6 for a pack of 6).
  std::optional<double> presetQuantity;

  struct Changes {
    std::optional<Item> item;
    std::optional<double> quantity;
  };
  // Tax flag, modifiers and preset quantity stay those of this line.
  CartItem copyWith(Changes changes) const;

  // The line's price as the register works it out: paise, thousandths of a unit, basis points. Values outside
  // what the register takes are held to its limits here; checkout refuses them.
  LinePricing pricing() const;
  // Discount, total and tax of the line, each rounded once to the paisa.
  LineAmounts amounts() const { return lineAmounts(pricing()); }
  // A per-unit amount wins over the percentage, and it never exceeds the gross (price x quantity).
  Money itemDiscount() const { return amounts().discount; }
  // A tax-exclusive line's total includes its tax.
  Money total() const { return amounts().total; }
  Money itemTax() const { return amounts().tax; }
  SellUnit sellUnit() const;
};

}  // namespace morvado
