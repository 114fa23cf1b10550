/*
 * Holds the lines and bill discount of an estimate in the making and turns them into a record to
 * store. Lines come from catalogue items, typed entries or a copied register cart, and all are
 * kept as cart items. Totals are worked out by handing copies of the lines and discount to a
 * BillingState, so nothing has to be updated when a line changes.
 */
#include "features/quotations/data/estimate_draft.h"

#include "features/billing/data/cart_lines.h"

namespace morvado {

EstimateDraftTotals::EstimateDraftTotals(std::vector<CartItem> lines, Money orderDiscount)
    : cart_{.items = std::move(lines), .discount = orderDiscount} {}

void EstimateDraft::addItem(const Item& item) {
  for (CartItem& line : lines_) {
    // Custom lines are passed over, so a catalogue item can only raise the quantity of a catalogue
    // line with the same id.
    if (!isCustomCartLine(line) && line.item.id == item.id) {
      line = line.copyWith({.quantity = line.quantity + 1});
      return;
    }
  }
  lines_.push_back({.item = item, .quantity = 1});
}

void EstimateDraft::addCustomLine(const CustomEstimateLine& line) {
  // The id is used first and lowered afterwards: the first typed line gets -1, the next -2. Two
  // entries with the same name therefore stay separate lines.
  lines_.push_back({.item = customCartItem(nextCustomId_--, line.name, line.price, line.taxPercent, customCategory_),
                    .quantity = static_cast<double>(line.quantity)});
}

void EstimateDraft::setQuantity(std::size_t index, double quantity) {
  // An index past the end is ignored.
  if (index >= lines_.size()) return;
  if (quantity <= 0) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  lines_[index] = lines_[index].copyWith({.quantity = quantity});
}

void EstimateDraft::copyCart(const BillingState& cart) {
  // An empty register leaves the draft as it is, its discount included; otherwise the old lines
  // are replaced, not added to.
  if (cart.items.empty()) return;
  lines_.clear();
  for (const CartItem& line : cart.items) lines_.push_back({.item = line.item, .quantity = line.quantity});
  orderDiscount_ = cart.discount;
}

NewQuotation EstimateDraft::toQuotation(QString title, std::optional<QString> customerName,
                                        std::optional<QString> customerPhone,
                                        std::optional<QDateTime> validUntil) const {
  const EstimateDraftTotals sums = totals();
  NewQuotation quotation{.title = std::move(title),
                         .customerName = std::move(customerName),
                         .customerPhone = std::move(customerPhone),
                         .validUntil = std::move(validUntil),
                         .totalAmount = sums.total(),
                         .taxAmount = sums.taxAmount(),
                         .discountAmount = sums.totalDiscount()};
  for (const CartItem& line : lines_) {
    // Ids below 1 belong to typed lines and match no catalogue row, so they are stored as no item:
    // 7 stays 7, -1 becomes nullopt.
    quotation.lines.push_back({.itemId = line.item.id >= 1 ? std::optional(line.item.id) : std::nullopt,
                               .name = line.item.name,
                               .price = line.item.price,
                               .taxPercent = line.item.taxPercent,
                               .discountPercent = line.item.discountPercent,
                               .discountAmount = line.item.discountAmount,
                               .hsnCode = line.item.hsnCode,
                               .quantity = line.quantity,
                               .total = line.total()});
  }
  return quotation;
}

}  // namespace morvado
