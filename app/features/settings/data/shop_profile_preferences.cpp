/*
 * Translates between the shop profile and its preference keys in both directions. readShopProfile
 * pulls the fields through a ProfileReader, which replaces a missing or wrongly typed value with a
 * default; shopProfileEntries turns a profile into the list of keys a save writes or removes. The
 * two share the key constants and the enumeration name tables, so what one writes the other reads
 * back. A new field needs a key, a line in the reader and an entry in the list.
 */
#include "features/settings/data/shop_profile_preferences.h"

namespace morvado {

namespace {

// These texts are the stored form: if one is changed, values already saved under the old key read
// as missing.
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

// Reads the stored profile key by key: one value of another type gives its default and is named, so the rest of
// the profile still loads and a save stores every key in its own type again.
class ProfileReader {
 public:
  ProfileReader(const Preferences& preferences, QStringList* unreadable)
      : preferences_(preferences), unreadable_(unreadable) {}

  // Gives absent both for a missing key and for a value of another type, since text returns
  // nullopt for each.
  QString textOr(const QString& key, const QString& absent) { return text(key).value_or(absent); }

  std::optional<QString> text(const QString& key) {
    // For the logo, a value of another type thus loads as no logo, and the next save removes the
    // key.
    return readOr(key, std::optional<QString>(), [this, &key] { return preferences_.getString(key); });
  }

  bool flagOr(const QString& key, bool absent) {
    return readOr(key, absent, [this, &key, absent] { return preferences_.getBool(key).value_or(absent); });
  }

  // Profiles saved before the price column and the tax line had keys of their
  // own took both from the layout: on only for exactly "detailed".
  bool flagOrLayoutFallback(const QString& key) {
    // A key that is present decides alone: if its value is of another type, the result is true and
    // the layout is not consulted.
    if (preferences_.containsKey(key)) return flagOr(key, true);
    // With neither key stored, the comparison with nullopt is false, so the flag is off although
    // receiptLayout itself loads as detailed. A save writes both flags, which ends the fallback.
    return text(kReceiptLayout) == QStringLiteral("detailed");
  }

 private:
  // Takes the read as a callable so that its exception is raised inside the try. Only
  // PreferenceTypeError becomes a default; any other exception reaches the caller.
  template <typename T, typename Read>
  T readOr(const QString& key, T absent, Read read) {
    try {
      return read();
    } catch (const PreferenceTypeError&) {
      // The layout key can be read three times in one load, once for itself and once for each of
      // the two flags that lack a key, so the check keeps it from being listed again.
      if (unreadable_ && !unreadable_->contains(key)) unreadable_->append(key);
      return absent;
    }
  }

  // Both members are borrowed, so a reader must not outlive the store or the list it was given.
  const Preferences& preferences_;
  QStringList* unreadable_;
};

}  // namespace

ShopProfile readShopProfile(const Preferences& preferences, QStringList* unreadable) {
  ProfileReader read(preferences, unreadable);
  ShopProfile profile;
  // A default passed here need not match the member initializer: the shop name starts empty in
  // ShopProfile but gets this text when its key is missing.
  profile.shopName = read.textOr(kShopName, QStringLiteral("Cartello Store"));
  profile.address = read.textOr(kAddress, {});
  profile.phone = read.textOr(kPhone, {});
  profile.email = read.textOr(kEmail, {});
  profile.taxId = read.textOr(kTaxId, {});
  profile.country = read.textOr(kCountry, QStringLiteral("India"));
  profile.isTaxEnabled = read.flagOr(kTaxEnabled, true);
  profile.isStockEnabled = read.flagOr(kStockEnabled, true);
  // A missing key, a value of another type and an unknown name all end at askPayment. Names match
  // by case, so "DirectCash" is unknown, and an unknown name is not added to unreadable.
  profile.quickCheckoutMode =
      valueNamed(read.textOr(kQuickCheckoutMode, {}), kQuickCheckoutModeNames, QuickCheckoutMode::askPayment);
  profile.logoPath = read.text(kLogoPath);
  profile.upiId = read.textOr(kUpiId, {});
  profile.receiptFooterLine1 = read.textOr(kFooterLine1, QStringLiteral("Thank you for visiting!"));
  profile.receiptFooterLine2 = read.textOr(kFooterLine2, QStringLiteral("Please come again"));
  profile.printCategoryWise = read.flagOr(kPrintCategoryWise, false);
  profile.allowBillModification = read.flagOr(kAllowBillModification, true);
  profile.receiptLayout =
      valueNamed(read.textOr(kReceiptLayout, {}), kReceiptLayoutNames, ReceiptLayout::detailed);
  profile.receiptColItem = read.textOr(kColItem, QStringLiteral("Item"));
  profile.receiptColQty = read.textOr(kColQty, QStringLiteral("Qty"));
  profile.receiptColPrice = read.textOr(kColPrice, QStringLiteral("Price"));
  profile.receiptColTax = read.textOr(kColTax, QStringLiteral("Tax"));
  profile.receiptColTotal = read.textOr(kColTotal, QStringLiteral("Total"));
  profile.receiptShowQtyColumn = read.flagOr(kShowQty, true);
  profile.receiptShowPriceColumn = read.flagOrLayoutFallback(kShowPrice);
  profile.receiptShowTaxColumn = read.flagOr(kShowTaxColumn, false);
  profile.receiptShowTaxLine = read.flagOrLayoutFallback(kShowTaxLine);
  profile.pricesIncludeTax = read.flagOr(kPricesIncludeTax, false);
  profile.receiptShowItemDecimals = read.flagOr(kShowItemDecimals, true);
  profile.receiptShowItemCount = read.flagOr(kShowItemCount, true);
  profile.receiptItemCountLabel = read.textOr(kItemCountLabel, QStringLiteral("Items"));
  return profile;
}

std::vector<ShopProfileEntry> shopProfileEntries(const ShopProfile& profile) {
  using Value = Preferences::Value;
  // An unset logo stays nullopt, and its entry then tells the save to remove the key, so an old
  // path does not linger.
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
