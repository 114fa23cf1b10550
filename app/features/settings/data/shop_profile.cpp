/*
 * Builds new profiles out of old ones and leaves its inputs untouched. copyWith lays a set of
 * optional replacements over one profile, while mergeProfileEdit compares an edited profile with
 * the one it was made from and carries only the differences over to a newer one. Both depend on
 * every field being spelled out, so a field added to ShopProfile must also join kProfileFields and
 * copyWith; one left out keeps its old value without any error.
 */
#include "features/settings/data/shop_profile.h"

#include <tuple>

namespace morvado {

namespace {

// Every field of the profile, for merging edits field by field.
constexpr auto kProfileFields = std::make_tuple(
    &ShopProfile::shopName, &ShopProfile::address, &ShopProfile::phone, &ShopProfile::email, &ShopProfile::taxId,
    &ShopProfile::country, &ShopProfile::isTaxEnabled, &ShopProfile::isStockEnabled, &ShopProfile::quickCheckoutMode,
    &ShopProfile::logoPath, &ShopProfile::upiId, &ShopProfile::receiptFooterLine1, &ShopProfile::receiptFooterLine2,
    &ShopProfile::printCategoryWise, &ShopProfile::allowBillModification, &ShopProfile::receiptLayout,
    &ShopProfile::receiptColItem, &ShopProfile::receiptColQty, &ShopProfile::receiptColPrice,
    &ShopProfile::receiptColTax, &ShopProfile::receiptColTotal, &ShopProfile::receiptShowQtyColumn,
    &ShopProfile::receiptShowPriceColumn, &ShopProfile::receiptShowTaxColumn, &ShopProfile::receiptShowTaxLine,
    &ShopProfile::pricesIncludeTax, &ShopProfile::receiptShowItemDecimals, &ShopProfile::receiptShowItemCount,
    &ShopProfile::receiptItemCountLabel);

}  // namespace

// Tests whether each optional is set, not what it holds, so a replacement of false is applied too:
// {.isTaxEnabled = false} switches tax off, and a default Changes gives an exact copy.
ShopProfile ShopProfile::copyWith(const Changes& changes) const {
  ShopProfile copy = *this;
  if (changes.shopName) copy.shopName = *changes.shopName;
  if (changes.address) copy.address = *changes.address;
  if (changes.phone) copy.phone = *changes.phone;
  if (changes.email) copy.email = *changes.email;
  if (changes.taxId) copy.taxId = *changes.taxId;
  if (changes.country) copy.country = *changes.country;
  if (changes.isTaxEnabled) copy.isTaxEnabled = *changes.isTaxEnabled;
  if (changes.isStockEnabled) copy.isStockEnabled = *changes.isStockEnabled;
  if (changes.quickCheckoutMode) copy.quickCheckoutMode = *changes.quickCheckoutMode;
  if (changes.logoPath) copy.logoPath = *changes.logoPath;
  if (changes.upiId) copy.upiId = *changes.upiId;
  if (changes.receiptFooterLine1) copy.receiptFooterLine1 = *changes.receiptFooterLine1;
  if (changes.receiptFooterLine2) copy.receiptFooterLine2 = *changes.receiptFooterLine2;
  if (changes.printCategoryWise) copy.printCategoryWise = *changes.printCategoryWise;
  if (changes.allowBillModification) copy.allowBillModification = *changes.allowBillModification;
  if (changes.receiptLayout) copy.receiptLayout = *changes.receiptLayout;
  if (changes.receiptColItem) copy.receiptColItem = *changes.receiptColItem;
  if (changes.receiptColQty) copy.receiptColQty = *changes.receiptColQty;
  if (changes.receiptColPrice) copy.receiptColPrice = *changes.receiptColPrice;
  if (changes.receiptColTax) copy.receiptColTax = *changes.receiptColTax;
  if (changes.receiptColTotal) copy.receiptColTotal = *changes.receiptColTotal;
  if (changes.receiptShowQtyColumn) copy.receiptShowQtyColumn = *changes.receiptShowQtyColumn;
  if (changes.receiptShowPriceColumn) copy.receiptShowPriceColumn = *changes.receiptShowPriceColumn;
  if (changes.receiptShowTaxColumn) copy.receiptShowTaxColumn = *changes.receiptShowTaxColumn;
  if (changes.receiptShowTaxLine) copy.receiptShowTaxLine = *changes.receiptShowTaxLine;
  if (changes.pricesIncludeTax) copy.pricesIncludeTax = *changes.pricesIncludeTax;
  if (changes.receiptShowItemDecimals) copy.receiptShowItemDecimals = *changes.receiptShowItemDecimals;
  if (changes.receiptShowItemCount) copy.receiptShowItemCount = *changes.receiptShowItemCount;
  if (changes.receiptItemCountLabel) copy.receiptItemCountLabel = *changes.receiptItemCountLabel;
  return copy;
}

// A three-way merge. If editedFrom has phone 1 and country A, edited has phone 2 and country A,
// and latest has phone 1 and country B, the result has phone 2 and country B. When both sides
// changed the same field, the value from edited wins.
ShopProfile mergeProfileEdit(const ShopProfile& latest, const ShopProfile& edited, const ShopProfile& editedFrom) {
  ShopProfile merged = latest;
  const auto takeEdited = [&](auto field) {
    // A field that edited holds at its editedFrom value counts as unchanged, so the value in
    // latest stays.
    if (edited.*field != editedFrom.*field) merged.*field = edited.*field;
  };
  // Unpacks the tuple of member pointers and calls takeEdited on each in turn; the lambdas are
  // generic because the pointers have different types.
  std::apply([&](auto... field) { (takeEdited(field), ...); }, kProfileFields);
  return merged;
}

}  // namespace morvado
