// The products table's rows as a model: one row per shown product, in the
// columns of the screen (the stock column only while stock management is on),
// so the table costs one view and the rows painted, not widgets per cell. A
// new list of the same products (a sale changed some stock) redraws only the
// rows that changed, and the view keeps its scroll.
#pragma once

#include "core/database/generated/items_table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

enum class ItemsTableColumn { picture, details, sku, category, price, stock, actions };

// What a row draws besides its product.
struct ItemsTableLook {
  QString currencySymbol;
  bool showStock = true;
  bool dark = false;
  QHash<std::int64_t, QString> categoryNames;  // empty while the categories load

  bool operator==(const ItemsTableLook&) const = default;
};

class ItemsTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void show(std::vector<Item> items, ItemsTableLook look);
  const std::vector<Item>& items() const { return items_; }
  const ItemsTableLook& look() const { return look_; }
  // Counts every change of what the rows show.
  int revision() const { return revision_; }

  ItemsTableColumn columnKind(int column) const;
  // The column that shows `kind`; -1 when it is not shown.
  int columnOf(ItemsTableColumn kind) const;
  // The texts of a row's cells.
  QString categoryText(const Item& item) const;
  QString priceText(const Item& item) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<Item> items_;
  ItemsTableLook look_;
  int revision_ = 0;
};

}  // namespace morvado
