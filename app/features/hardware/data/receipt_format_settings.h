// What a receipt shows, taken from the shop profile once per print: the column
// titles and which optional columns are on, category-wise grouping and the
// item-count line. Every receipt path (text, PDF, preview) lays out from these.
//
//   const ReceiptFormatSettings format = ReceiptFormatSettings::fromProfile(profile);
//   if (format.columns.showTax) ...
#pragma once

#include "features/settings/data/shop_profile.h"

#include <QString>

namespace morvado {

struct ReceiptColumnSettings {
  QString itemHeader;
  QString qtyHeader;
  QString priceHeader;
  QString taxHeader;
  QString totalHeader;
  bool showQty = true;
  bool showPrice = true;
  bool showTax = false;
  bool showTaxLine = true;
  bool showItemDecimals = true;

  // The profile's values as they stand; titles are not trimmed.
  static ReceiptColumnSettings fromProfile(const ShopProfile& profile);
  bool operator==(const ReceiptColumnSettings&) const = default;
};

struct ReceiptFormatSettings {
  bool categoryWise = false;
  ReceiptColumnSettings columns;
  bool showItemCount = true;
  QString itemCountLabel = QStringLiteral("Items");

  // The item-count label is trimmed, "Items" when nothing is left.
  static ReceiptFormatSettings fromProfile(const ShopProfile& profile);
  bool operator==(const ReceiptFormatSettings&) const = default;
};

}  // namespace morvado
