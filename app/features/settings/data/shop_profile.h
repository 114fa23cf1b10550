// ShopProfile: the shop's identity and its receipt options, one preference key
// per field (shop_profile_preferences.h). A change is always a whole new
// profile handed to ShopProfileNotifier::saveProfile:
//
//   const ShopProfile& profile = container.read(shopProfileProvider);
//   spawn(container.notifier(shopProfileProvider)->saveProfile(profile.copyWith({.receiptColTax = "GST"})));
//
// The member initializers are the profile shown until the stored one is read.
// There is no equality on purpose: every saved profile reaches every reader.
#pragma once

#include "features/settings/data/stored_enum_names.h"

#include <QString>

#include <optional>

namespace morvado {

// What the register's big checkout button and F9 do.
enum class QuickCheckoutMode { askPayment, directCash, directCard, directUpi, directPrint };

inline constexpr EnumNames<QuickCheckoutMode, 5> kQuickCheckoutModeNames{{
    {QuickCheckoutMode::askPayment, "askPayment"},
    {QuickCheckoutMode::directCash, "directCash"},
    {QuickCheckoutMode::directCard, "directCard"},
    {QuickCheckoutMode::directUpi, "directUpi"},
    {QuickCheckoutMode::directPrint, "directPrint"},
}};

// The earlier two-way receipt style; only the fallback of the price column and
// the tax line still reads it.
enum class ReceiptLayout { simple, detailed };

inline constexpr EnumNames<ReceiptLayout, 2> kReceiptLayoutNames{{
    {ReceiptLayout::simple, "simple"},
    {ReceiptLayout::detailed, "detailed"},
}};

struct ShopProfile {
  QString shopName;
  QString address;
  QString phone;
  QString email;
  QString taxId;
  QString country = QStringLiteral("India");
  bool isTaxEnabled = true;
  bool isStockEnabled = true;
  QuickCheckoutMode quickCheckoutMode = QuickCheckoutMode::askPayment;
  std::optional<QString> logoPath;
  QString upiId;
  QString receiptFooterLine1 = QStringLiteral("Thank you for visiting!");
  QString receiptFooterLine2 = QStringLiteral("Please come again");
  bool printCategoryWise = false;
  bool allowBillModification = true;
  ReceiptLayout receiptLayout = ReceiptLayout::detailed;
  QString receiptColItem = QStringLiteral("Item");
  QString receiptColQty = QStringLiteral("Qty");
  QString receiptColPrice = QStringLiteral("Price");
  QString receiptColTax = QStringLiteral("Tax");
  QString receiptColTotal = QStringLiteral("Total");
  bool receiptShowQtyColumn = true;
  bool receiptShowPriceColumn = true;
  bool receiptShowTaxColumn = false;
  bool receiptShowTaxLine = true;
  bool pricesIncludeTax = false;
  bool receiptShowItemDecimals = true;
  bool receiptShowItemCount = true;
  QString receiptItemCountLabel = QStringLiteral("Items");

  // The fields to replace; an empty one keeps its value (so a logo is only
  // ever replaced, never cleared, through here).
  struct Changes {
    std::optional<QString> shopName{};
    std::optional<QString> address{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> taxId{};
    std::optional<QString> country{};
    std::optional<bool> isTaxEnabled{};
    std::optional<bool> isStockEnabled{};
    std::optional<QuickCheckoutMode> quickCheckoutMode{};
    std::optional<QString> logoPath{};
    std::optional<QString> upiId{};
    std::optional<QString> receiptFooterLine1{};
    std::optional<QString> receiptFooterLine2{};
    std::optional<bool> printCategoryWise{};
    std::optional<bool> allowBillModification{};
    std::optional<ReceiptLayout> receiptLayout{};
    std::optional<QString> receiptColItem{};
    std::optional<QString> receiptColQty{};
    std::optional<QString> receiptColPrice{};
    std::optional<QString> receiptColTax{};
    std::optional<QString> receiptColTotal{};
    std::optional<bool> receiptShowQtyColumn{};
    std::optional<bool> receiptShowPriceColumn{};
    std::optional<bool> receiptShowTaxColumn{};
    std::optional<bool> receiptShowTaxLine{};
    std::optional<bool> pricesIncludeTax{};
    std::optional<bool> receiptShowItemDecimals{};
    std::optional<bool> receiptShowItemCount{};
    std::optional<QString> receiptItemCountLabel{};
  };
  ShopProfile copyWith(const Changes& changes) const;
};

// `latest` with every field that `edited` changed from `editedFrom`: two edits
// made from the same profile both survive.
ShopProfile mergeProfileEdit(const ShopProfile& latest, const ShopProfile& edited, const ShopProfile& editedFrom);

}  // namespace morvado
