// The amounts of one bill line: its discount, its total and the tax in it, worked out in paise from the unit
// price, the quantity in thousandths and rates in basis points, each rounded once to the paisa. The cart, the
// stored bill and the receipt all price a line here, so they agree to the paisa.
//
//   LineAmounts tea = lineAmounts({.unitPrice = Money::fromPaise(10000), .quantity = Quantity::units(2),
//                                  .discountPercent = Percent::fromBasisPoints(1000),
//                                  .taxRate = Percent::fromBasisPoints(1800)});
//   // tea.discount 20.00, tea.total 212.40 (tax on top), tea.tax 32.40
#pragma once

#include "domain/money.h"
#include "domain/percent.h"
#include "domain/quantity.h"

namespace morvado {

struct LinePricing {
  Money unitPrice;       // add-ons included
  Quantity quantity;
  Money discountPerUnit;  // wins over discountPercent when above 0
  Percent discountPercent;
  Percent taxRate;
  bool priceIncludesTax = false;
};

struct LineAmounts {
  Money discount;  // never below 0 nor above the gross (price x quantity) rounded to the paisa
  Money total;     // what the line adds to the bill; a tax-exclusive line's tax on top
  Money tax;       // the tax inside total

  bool operator==(const LineAmounts&) const = default;
};

// Prices up to a hundred crore and quantities within Quantity::kMaxThousandths stay exact.
LineAmounts lineAmounts(const LinePricing& line);

// The tax of a line as stored on a bill. The row keeps everything of its pricing but whether the price included
// the tax; its total tells: a tax-exclusive line's total has the tax on top.
Money storedLineTax(LinePricing pricing, Money storedTotal);

}  // namespace morvado
