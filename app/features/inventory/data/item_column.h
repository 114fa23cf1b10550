// The 18 columns of the items sheet, in the order every sheet is written, with
// the header written and the further headers an import accepts.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace morvado {

enum class ItemColumn {
  name,
  code,
  category,
  price,
  wholesale,
  cost,
  stock,
  unlimited,
  lowStock,
  tax,
  hsn,
  priceIncludesTax,
  sellUnit,
  discountPercent,
  discountAmount,
  active,
  addOns,
  presets,
};

inline constexpr std::size_t kItemColumnCount = 18;

const std::array<ItemColumn, kItemColumnCount>& allItemColumns();
QString itemColumnHeader(ItemColumn column);
// Lower case, only a-z, 0-9 and "%", each "%" as "percent": "GST %" -> "gstpercent".
QString normalizedItemHeader(QStringView header);
// The first column, in sheet order, whose header or alias normalises as `header` does.
std::optional<ItemColumn> matchItemColumn(QStringView header);

}  // namespace morvado
