#include "features/inventory/data/item_column.h"

namespace morvado {

namespace {

struct SheetColumnInfo {
  ItemColumn column;
  const char* header;
  std::initializer_list<const char*> aliases;
};

const std::array<SheetColumnInfo, kItemColumnCount>& columnInfos() {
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

QString normalizedItemHeader(const QString& header) {
  QString kept;
  for (const QChar ch : header.toLower()) {
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9')) {
      kept += ch;
    } else if (ch == u'%') {
      kept += QStringLiteral("percent");
    }
  }
  return kept;
}

std::optional<ItemColumn> matchItemColumn(const QString& header) {
  const QString wanted = normalizedItemHeader(header);
  if (wanted.isEmpty()) return std::nullopt;
  for (const SheetColumnInfo& info : columnInfos()) {
    if (normalizedItemHeader(QString::fromLatin1(info.header)) == wanted) return info.column;
    for (const char* alias : info.aliases) {
      if (normalizedItemHeader(QString::fromLatin1(alias)) == wanted) return info.column;
    }
  }
  return std::nullopt;
}

}  // namespace morvado
