/*
 * Feeds a table view with products and decides, for each new list, between a full model reset and
 * repainting single rows. show() brings in the items and the look together; data(), headerData()
 * and the text helpers only read them. A column number has no fixed meaning: columnKind()
 * translates it according to look_.showStock, so headings, cells and the column count agree as
 * long as that flag changes only inside a reset.
 */
#include "features/inventory/presentation/items_table_model.h"

#include "core/utils/currency.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"
#include "core/widgets/changed_row_runs.h"

#include <algorithm>

namespace morvado {

namespace {

// The position in the array is the column number. With stock shown, stock is column 5 and actions
// column 6; without it, actions moves up to 5, so callers should ask columnOf() instead of keeping
// a number.
constexpr ItemsTableColumn kItemsColumnsWithStock[] = {ItemsTableColumn::picture, ItemsTableColumn::details,
                                           ItemsTableColumn::sku,     ItemsTableColumn::category,
                                           ItemsTableColumn::price,   ItemsTableColumn::stock,
                                           ItemsTableColumn::actions};
constexpr ItemsTableColumn kItemsColumnsWithoutStock[] = {ItemsTableColumn::picture, ItemsTableColumn::details,
                                              ItemsTableColumn::sku,     ItemsTableColumn::category,
                                              ItemsTableColumn::price,   ItemsTableColumn::actions};

QString itemsColumnHeading(ItemsTableColumn kind) {
  switch (kind) {
    case ItemsTableColumn::picture:
      return QStringLiteral("Img");
    case ItemsTableColumn::details:
      return QStringLiteral("PRODUCT DETAILS");
    case ItemsTableColumn::sku:
      return QStringLiteral("SKU");
    case ItemsTableColumn::category:
      return QStringLiteral("CATEGORY");
    case ItemsTableColumn::price:
      return QStringLiteral("PRICE");
    case ItemsTableColumn::stock:
      return QStringLiteral("AVAILABLE STOCK");
    case ItemsTableColumn::actions:
      return QStringLiteral("ACTIONS");
  }
  return {};
}

}  // namespace

// The rows count as the same only with equal ids in equal order and an unchanged stock column. Ids
// 1, 2, 3 followed by 1, 3, 2 therefore reset the model.
void ItemsTableModel::show(std::vector<Item> items, ItemsTableLook look) {
  // The sizes are compared first because this form of std::equal would read past the end of a
  // shorter items_.
  const bool sameRows = items.size() == items_.size() && look.showStock == look_.showStock &&
                        std::equal(items.begin(), items.end(), items_.begin(),
                                   [](const Item& next, const Item& shown) { return next.id == shown.id; });
  if (!sameRows) {
    // dataChanged cannot announce added, removed or moved rows or columns. The members change
    // between begin and end, so views that answer the reset already read the new list and
    // revision.
    beginResetModel();
    items_ = std::move(items);
    look_ = std::move(look);
    ++revision_;
    endResetModel();
    return;
  }
  // The same products again: only the rows that draw differently are redrawn.
  const bool sameLook = look == look_;
  // A new symbol, theme or set of category names can touch any row, so a changed look marks them
  // all without comparing items.
  std::vector<bool> changed(items.size(), !sameLook);
  if (sameLook) {
    // This must run before the move below, which overwrites the old rows.
    for (std::size_t row = 0; row < items.size(); ++row) changed[row] = !(items[row] == items_[row]);
  }
  items_ = std::move(items);
  look_ = std::move(look);
  // An identical list leaves the revision alone and emits nothing. With no rows, a new look is
  // stored but not counted.
  if (std::find(changed.begin(), changed.end(), true) != changed.end()) ++revision_;
  for (const auto& [first, last] : changedRowRuns(changed)) emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// The column is not checked: callers pass 0 to columnCount() - 1.
ItemsTableColumn ItemsTableModel::columnKind(int column) const {
  return look_.showStock ? kItemsColumnsWithStock[column] : kItemsColumnsWithoutStock[column];
}

int ItemsTableModel::columnOf(ItemsTableColumn kind) const {
  for (int column = 0; column < columnCount(); ++column) {
    if (columnKind(column) == kind) return column;
  }
  return -1;
}

QString ItemsTableModel::categoryText(const Item& item) const {
  return look_.categoryNames.value(item.categoryId, QStringLiteral("Unknown"));
}

QString ItemsTableModel::priceText(const Item& item) const {
  return formatCurrencyAmount(look_.currencySymbol, item.price) + QStringLiteral(" / ") +
         QString::fromUtf8(sellUnitFromStorage(item.sellUnit).shortLabel);
}

// A valid parent means a cell, and cells of a flat table have no children.
int ItemsTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ItemsTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return look_.showStock ? static_cast<int>(std::size(kItemsColumnsWithStock)) : static_cast<int>(std::size(kItemsColumnsWithoutStock));
}

QVariant ItemsTableModel::data(const QModelIndex& index, int role) const {
  // An index kept from a longer list may point past the end, so the row is checked before items_
  // is read.
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  const Item& item = items_[static_cast<std::size_t>(index.row())];
  switch (columnKind(index.column())) {
    case ItemsTableColumn::details:
      return item.name;
    case ItemsTableColumn::sku:
      // A missing code and an empty one look alike: both show a dash.
      return item.code && !item.code->isEmpty() ? *item.code : QStringLiteral("—");
    case ItemsTableColumn::category:
      return categoryText(item);
    case ItemsTableColumn::price:
      return priceText(item);
    case ItemsTableColumn::stock:
      return formatAvailableStock(item);
    case ItemsTableColumn::picture:
    case ItemsTableColumn::actions:
      return {};
  }
  return {};
}

QVariant ItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ItemsTableColumn kind = columnKind(section);
  if (role == Qt::DisplayRole) return itemsColumnHeading(kind);
  if (role == Qt::TextAlignmentRole) {
    const bool centred = kind == ItemsTableColumn::picture || kind == ItemsTableColumn::actions;
    return QVariant::fromValue(centred ? Qt::Alignment(Qt::AlignCenter) : Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

}  // namespace morvado
