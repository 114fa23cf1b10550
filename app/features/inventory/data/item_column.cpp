/*
 * Ties each sheet column to the header written for it and the aliases accepted for it, in one
 * table from which the rest is derived. Going from a column to its header is a lookup by position;
 * going from a header cell to a column normalises both sides and compares whole texts. The table
 * and the lists drawn from it are function-local statics, built on first use and then shared.
 */
#include "features/inventory/data/item_column.h"

#include <utility>
#include <vector>

namespace morvado {

namespace {

struct SheetColumnInfo {
  ItemColumn column;
  const char* header;
  std::initializer_list<const char*> aliases;
};

const std::array<SheetColumnInfo, kItemColumnCount>& columnInfos() {
  // Rows must stand in the order of the ItemColumn enumerators, because itemColumnHeader uses the
  // enumerator's value as the index. Two swapped rows would give each other's headers.
  static const std::array<SheetColumnInfo, kItemColumnCount> infos{{
      {ItemColumn::name, "Name", {"itemname", "product", "productname", "item"}},
      {ItemColumn::code, "Code", {"barcode", "sku", "itemcode"}},
      {ItemColumn::category, "Category", {"categoryname", "group"}},
      {ItemColumn::price, "RetailPrice", {"price", "mrp", "sellingprice", "rate", "retail"}},
      {ItemColumn::wholesale, "WholesalePrice", {"wholesale"}},
      {ItemColumn::cost, "CostPrice", {"cost", "purchaseprice", "buyprice"}},
      {ItemColumn::stock, "Stock", {"qty", "quantity", "stockqty"}},
      {ItemColumn::unlimited, "Unlimited", {"unlimitedstock"}},
      {ItemColumn::lowStock, "LowStockAlert", {"lowstock", "reorderlevel", "minstock"}},
      {ItemColumn::tax, "Tax%", {"tax", "taxpercent", "gst", "gstpercent", "taxrate"}},
      {ItemColumn::hsn, "HSN", {"hsncode", "hsnsac", "sac"}},
      {ItemColumn::priceIncludesTax, "PriceIncludesTax", {"inclusive", "taxinclusive", "inclusiveoftax"}},
      {ItemColumn::sellUnit, "SellUnit", {"unit", "uom"}},
      {ItemColumn::discountPercent, "Discount%", {"discountpercent", "discount"}},
      {ItemColumn::discountAmount, "DiscountAmount", {"flatdiscount"}},
      {ItemColumn::active, "Active", {"enabled", "isactive"}},
      {ItemColumn::addOns, "AddOns", {"modifiers", "addons", "extras"}},
      {ItemColumn::presets, "Presets", {"quickweights", "packprices", "pricepresets"}},
  }};
  return infos;
}

}  // namespace

const std::array<ItemColumn, kItemColumnCount>& allItemColumns() {
  static const std::array<ItemColumn, kItemColumnCount> columns = [] {
    std::array<ItemColumn, kItemColumnCount> all{};
    for (std::size_t i = 0; i < kItemColumnCount; ++i) all[i] = columnInfos()[i].column;
    return all;
  }();
  return columns;
}

QString itemColumnHeader(ItemColumn column) {
  return QString::fromLatin1(columnInfos()[static_cast<std::size_t>(column)].header);
}

QString normalizedItemHeader(QStringView header) {
  QString kept;
  // Spaces, punctuation and non-ASCII letters drop out, so "Retail Price" and "retail_price" both
  // give "retailprice". A header wholly in another script gives an empty text.
  for (const QChar ch : header.toString().toLower()) {
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9')) {
      kept += ch;
    } else if (ch == u'%') {
      kept += QStringLiteral("percent");
    }
  }
  return kept;
}

std::optional<ItemColumn> matchItemColumn(QStringView header) {
  // Each column's header and aliases, normalised once: a header search tries many cells.
  static const std::vector<std::pair<ItemColumn, QStringList>> names = [] {
    std::vector<std::pair<ItemColumn, QStringList>> all;
    for (const SheetColumnInfo& info : columnInfos()) {
      QStringList normalized{normalizedItemHeader(QString::fromLatin1(info.header))};
      for (const char* alias : info.aliases) normalized << normalizedItemHeader(QString::fromLatin1(alias));
      all.emplace_back(info.column, normalized);
    }
    return all;
  }();
  const QString wanted = normalizedItemHeader(header);
  // Blank cells and cells of bare punctuation end here, before the search.
  if (wanted.isEmpty()) return std::nullopt;
  for (const auto& [column, normalized] : names) {
    // The list compares whole entries, not parts: "Item Code" finds code through "itemcode" and is
    // not taken for name through "item". An alias repeated under a later column would not be
    // reached there.
    if (normalized.contains(wanted)) return column;
  }
  return std::nullopt;
}

}  // namespace morvado
