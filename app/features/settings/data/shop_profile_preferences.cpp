#include "features/settings/data/shop_profile_preferences.h"

namespace morvado {

namespace {

const QString kShopName = QStringLiteral("shop_name");
const QString kAddress = QStringLiteral("shop_address");
const QString kPhone = QStringLiteral("shop_phone");
const QString kEmail = QStringLiteral("shop_email");
const QString kTaxId = QStringLiteral("shop_tax_id");
const QString kCountry = QStringLiteral("shop_country");
const QString kTaxEnabled = QStringLiteral("shop_tax_enabled");
const QString kStockEnabled = QStringLiteral("shop_stock_enabled");
const QString kQuickCheckoutMode = QStringLiteral("quick_checkout_mode");
const QString kLogoPath = QStringLiteral("shop_logo_path");
const QString kUpiId = QStringLiteral("shop_upi_id");
const QString kFooterLine1 = QStringLiteral("shop_receipt_footer_line1");
const QString kFooterLine2 = QStringLiteral("shop_receipt_footer_line2");
const QString kPrintCategoryWise = QStringLiteral("shop_print_category_wise");
const QString kAllowBillModification = QStringLiteral("shop_allow_bill_modification");
const QString kReceiptLayout = QStringLiteral("shop_receipt_layout");
const QString kColItem = QStringLiteral("shop_receipt_col_item");
const QString kColQty = QStringLiteral("shop_receipt_col_qty");
const QString kColPrice = QStringLiteral("shop_receipt_col_price");
const QString kColTax = QStringLiteral("shop_receipt_col_tax");
const QString kColTotal = QStringLiteral("shop_receipt_col_total");
const QString kShowQty = QStringLiteral("shop_receipt_show_qty");
const QString kShowPrice = QStringLiteral("shop_receipt_show_price");
const QString kShowTaxColumn = QStringLiteral("shop_receipt_show_tax_column");
const QString kShowTaxLine = QStringLiteral("shop_receipt_show_tax");
const QString kPricesIncludeTax = QStringLiteral("shop_prices_include_tax");
const QString kShowItemDecimals = QStringLiteral("shop_receipt_show_item_decimals");
const QString kShowItemCount = QStringLiteral("shop_receipt_show_item_count");
const QString kItemCountLabel = QStringLiteral("shop_receipt_item_count_label");

QString textOr(const Preferences& preferences, const QString& key, const QString& absent) {
  return preferences.getString(key).value_or(absent);
}

bool flagOr(const Preferences& preferences, const QString& key, bool absent) {
  return preferences.getBool(key).value_or(absent);
}

// Profiles saved before the price column and the tax line had keys of their
// own took both from the layout: on only for exactly "detailed".
bool flagOrLayoutFallback(const Preferences& preferences, const QString& key) {
  if (preferences.containsKey(key)) return flagOr(preferences, key, true);
  return preferences.getString(kReceiptLayout) == QStringLiteral("detailed");
}

}  // namespace

ShopProfile readShopProfile(const Preferences& preferences) {
  ShopProfile profile;
  profile.shopName = textOr(preferences, kShopName, QStringLiteral("Cartello Store"));
  profile.address = textOr(preferences, kAddress, {});
  profile.phone = textOr(preferences, kPhone, {});
  profile.email = textOr(preferences, kEmail, {});
  profile.taxId = textOr(preferences, kTaxId, {});
  profile.country = textOr(preferences, kCountry, QStringLiteral("India"));
  profile.isTaxEnabled = flagOr(preferences, kTaxEnabled, true);
  profile.isStockEnabled = flagOr(preferences, kStockEnabled, true);
  profile.quickCheckoutMode =
      valueNamed(textOr(preferences, kQuickCheckoutMode, {}), kQuickCheckoutModeNames, QuickCheckoutMode::askPayment);
  profile.logoPath = preferences.getString(kLogoPath);
  profile.upiId = textOr(preferences, kUpiId, {});
  profile.receiptFooterLine1 = textOr(preferences, kFooterLine1, QStringLiteral("Thank you for visiting!"));
  profile.receiptFooterLine2 = textOr(preferences, kFooterLine2, QStringLiteral("Please come again"));
  profile.printCategoryWise = flagOr(preferences, kPrintCategoryWise, false);
  profile.allowBillModification = flagOr(preferences, kAllowBillModification, true);
  profile.receiptLayout =
      valueNamed(textOr(preferences, kReceiptLayout, {}), kReceiptLayoutNames, ReceiptLayout::detailed);
  profile.receiptColItem = textOr(preferences, kColItem, QStringLiteral("Item"));
  profile.receiptColQty = textOr(preferences, kColQty, QStringLiteral("Qty"));
  profile.receiptColPrice = textOr(preferences, kColPrice, QStringLiteral("Price"));
  profile.receiptColTax = textOr(preferences, kColTax, QStringLiteral("Tax"));
  profile.receiptColTotal = textOr(preferences, kColTotal, QStringLiteral("Total"));
  profile.receiptShowQtyColumn = flagOr(preferences, kShowQty, true);
  profile.receiptShowPriceColumn = flagOrLayoutFallback(preferences, kShowPrice);
  profile.receiptShowTaxColumn = flagOr(preferences, kShowTaxColumn, false);
  profile.receiptShowTaxLine = flagOrLayoutFallback(preferences, kShowTaxLine);
  profile.pricesIncludeTax = flagOr(preferences, kPricesIncludeTax, false);
  profile.receiptShowItemDecimals = flagOr(preferences, kShowItemDecimals, true);
  profile.receiptShowItemCount = flagOr(preferences, kShowItemCount, true);
  profile.receiptItemCountLabel = textOr(preferences, kItemCountLabel, QStringLiteral("Items"));
  return profile;
}

std::vector<ShopProfileEntry> shopProfileEntries(const ShopProfile& profile) {
  using Value = Preferences::Value;
  std::optional<Value> logo;
  if (profile.logoPath) logo = Value(*profile.logoPath);
  return {
      {kShopName, Value(profile.shopName)},
      {kAddress, Value(profile.address)},
      {kPhone, Value(profile.phone)},
      {kEmail, Value(profile.email)},
      {kTaxId, Value(profile.taxId)},
      {kCountry, Value(profile.country)},
      {kTaxEnabled, Value(profile.isTaxEnabled)},
      {kStockEnabled, Value(profile.isStockEnabled)},
      {kQuickCheckoutMode, Value(nameOf(profile.quickCheckoutMode, kQuickCheckoutModeNames))},
      {kLogoPath, logo},
      {kUpiId, Value(profile.upiId)},
      {kFooterLine1, Value(profile.receiptFooterLine1)},
      {kFooterLine2, Value(profile.receiptFooterLine2)},
      {kPrintCategoryWise, Value(profile.printCategoryWise)},
      {kAllowBillModification, Value(profile.allowBillModification)},
      {kReceiptLayout, Value(nameOf(profile.receiptLayout, kReceiptLayoutNames))},
      {kColItem, Value(profile.receiptColItem)},
      {kColQty, Value(profile.receiptColQty)},
      {kColPrice, Value(profile.receiptColPrice)},
      {kColTax, Value(profile.receiptColTax)},
      {kColTotal, Value(profile.receiptColTotal)},
      {kShowQty, Value(profile.receiptShowQtyColumn)},
      {kShowPrice, Value(profile.receiptShowPriceColumn)},
      {kShowTaxColumn, Value(profile.receiptShowTaxColumn)},
      {kShowTaxLine, Value(profile.receiptShowTaxLine)},
      {kPricesIncludeTax, Value(profile.pricesIncludeTax)},
      {kShowItemDecimals, Value(profile.receiptShowItemDecimals)},
      {kShowItemCount, Value(profile.receiptShowItemCount)},
      {kItemCountLabel, Value(profile.receiptItemCountLabel)},
  };
}

}  // namespace morvado
