/*
 * Pairs a held_bills row with either its decoded lines or the reason they could not be read.
 * fromRow makes that choice once; lines() and total() then throw for an unreadable row, while
 * discount() needs only the row.
 */
#include "features/billing/data/held_cart.h"

#include <algorithm>
#include <utility>

namespace morvado {

namespace {

bool sameModifier(const CartModifier& a, const CartModifier& b) {
  return a.id == b.id && a.name == b.name && a.extraPrice == b.extraPrice;
}

// A field left out here would let a change to it pass as no change.
bool sameLine(const CartItem& a, const CartItem& b) {
  return a.item == b.item && a.quantity == b.quantity && a.priceIncludesTax == b.priceIncludesTax &&
         a.presetQuantity == b.presetQuantity &&
         std::equal(a.modifiers.begin(), a.modifiers.end(), b.modifiers.begin(), b.modifiers.end(), sameModifier);
}

}  // namespace

HeldCart::HeldCart(HeldBill row, std::vector<CartItem> lines) : row_(std::move(row)), lines_(std::move(lines)) {}

HeldCart::HeldCart(HeldBill row, QString readError) : row_(std::move(row)), readError_(std::move(readError)) {}

HeldCart HeldCart::fromRow(HeldBill row, const LiveItems& liveItems) {
  try {
    std::vector<CartItem> lines = HeldCartCodec::decode(row.itemsJson, liveItems);
    // The row is moved only after decoding succeeds, so the catch below still has it whole.
    return HeldCart(std::move(row), std::move(lines));
  } catch (const HeldCartReadError& error) {
    // The message must not be empty, because isReadable() goes by it.
    return HeldCart(std::move(row), QString::fromUtf8(error.what()));
  }
}

const std::vector<CartItem>& HeldCart::lines() const {
  if (!isReadable()) throw HeldCartReadError(readError_.toStdString());
  return lines_;
}

bool HeldCart::operator==(const HeldCart& other) const {
  return row_ == other.row_ && readError_ == other.readError_ &&
         std::equal(lines_.begin(), lines_.end(), other.lines_.begin(), other.lines_.end(), sameLine);
}

Money HeldCart::total() const { return HeldCartCodec::total(lines(), discount()); }

Money HeldCart::discount() const { return Money::clampedFromRupees(row_.discount); }

}  // namespace morvado
