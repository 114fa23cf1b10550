/*
 * Copies the receipt options of a shop profile into plain value structs, so layout code depends on
 * these and not on the profile. The column settings are built first-hand and nested in the format
 * settings.
 */
#include "features/hardware/data/receipt_format_settings.h"

namespace morvado {

ReceiptColumnSettings ReceiptColumnSettings::fromProfile(const ShopProfile& profile) {
  return {
      .itemHeader = profile.receiptColItem,
      .qtyHeader = profile.receiptColQty,
      .priceHeader = profile.receiptColPrice,
      .taxHeader = profile.receiptColTax,
      .totalHeader = profile.receiptColTotal,
      .showQty = profile.receiptShowQtyColumn,
      .showPrice = profile.receiptShowPriceColumn,
      .showTax = profile.receiptShowTaxColumn,
      .showTaxLine = profile.receiptShowTaxLine,
      .showItemDecimals = profile.receiptShowItemDecimals,
  };
}

ReceiptFormatSettings ReceiptFormatSettings::fromProfile(const ShopProfile& profile) {
  // A label of nothing but spaces counts as empty and gets the default.
  const QString label = profile.receiptItemCountLabel.trimmed();
  return {
      .categoryWise = profile.printCategoryWise,
      .columns = ReceiptColumnSettings::fromProfile(profile),
      .showItemCount = profile.receiptShowItemCount,
      .itemCountLabel = label.isEmpty() ? QStringLiteral("Items") : label,
  };
}

}  // namespace morvado
