// An estimate's lines as cart lines, for turning the estimate into a bill.
// Catalogue lines keep the estimate's name, price, tax, discounts and HSN code
// on the current catalogue row; a line whose item was deleted is left out.
// Typed lines get the ids -1, -2, … in order, no discounts and the shop's
// tax-inclusive switch.
#pragma once

#include "features/billing/data/cart_item.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/quotations/data/quotation_repository.h"

#include <cstdint>
#include <vector>

namespace morvado {

std::vector<CartItem> quotationCartLines(const std::vector<QuotationItem>& lines, const LiveItems& catalogueRows,
                                         std::int64_t typedLineCategoryId, bool shopPricesIncludeTax);

// What the estimate took off its lines as a whole: their totals less the
// estimate's total, rounded, and never below 0.
Money quotationBillDiscount(const std::vector<CartItem>& lines, Money quotationTotal);

}  // namespace morvado
