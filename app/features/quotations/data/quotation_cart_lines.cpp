/*
 * Turns stored estimate lines into cart lines and works out the discount on the bill as a whole.
 * Lines with an item id are joined to the current catalogue rows by that id, and lines without one
 * become custom items. The discount is computed from the resulting cart lines, so the conversion
 * comes first.
 */
#include "features/quotations/data/quotation_cart_lines.h"

#include "features/billing/data/cart_lines.h"

namespace morvado {

std::vector<CartItem> quotationCartLines(const std::vector<QuotationItem>& lines, const LiveItems& catalogueRows,
                                         std::int64_t typedLineCategoryId, bool shopPricesIncludeTax) {
  std::vector<CartItem> cartLines;
  std::int64_t typedId = 0;
  for (const QuotationItem& line : lines) {
    if (!line.itemId) {
      // Lowered before use, so the first typed line gets -1. Catalogue lines in between do not use
      // up a number.
      cartLines.push_back({
          .item = customCartItem(--typedId, line.itemName, line.itemPrice, line.taxPercent, typedLineCategoryId),
          .quantity = line.quantity,
          .priceIncludesTax = shopPricesIncludeTax,
      });
      continue;
    }
    const auto row = catalogueRows.find(*line.itemId);
    if (row == catalogueRows.end()) continue;
    // Stock, category and whatever else is not listed here come from the current row. The price
    // counts as tax-inclusive if either the row or the shop says so.
    cartLines.push_back({
        .item = row->second.copyWith({.name = line.itemName,
                                      .price = line.itemPrice,
                                      .taxPercent = line.taxPercent,
                                      .discountPercent = line.discountPercent,
                                      .discountAmount = line.discountAmount,
                                      .hsnCode = line.hsnCode}),
        .quantity = line.quantity,
        .priceIncludesTax = row->second.priceIncludesTax || shopPricesIncludeTax,
    });
  }
  return cartLines;
}

Money quotationBillDiscount(const std::vector<CartItem>& lines, Money quotationTotal) {
  Money linesTotal;
  for (const CartItem& line : lines) linesTotal += line.total();
  // Lines of 1,050 rupees against an estimate of 1,000 give 50; lines of 900, as when a deleted
  // item was left out, give 0 and not -100.
  return max(linesTotal - quotationTotal, Money());
}

}  // namespace morvado
