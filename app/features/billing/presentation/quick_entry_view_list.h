// The catalogue list of the quick entry view: one painted row per item, made
// only as it scrolls into view, so a catalogue of thousands stays quick.
#pragma once

#include "core/database/generated/items_table.h"
#include "features/billing/data/billing_price_resolver.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <cstdint>
#include <set>
#include <vector>

namespace morvado {

class QuickEntryItemModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void setItems(std::vector<Item> items);
  void setPriceText(std::function<QString(const Item&)> priceText);
  void setItemIdsInCart(std::set<std::int64_t> ids);

  const Item& itemAt(int row) const { return items_.at(static_cast<std::size_t>(row)); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<Item> items_;
  std::function<QString(const Item&)> priceText_;
  std::set<std::int64_t> inCart_;
};

// Badge, name and code, price, and the in-cart mark.
class QuickEntryItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum Role { codeRole = Qt::UserRole + 1, priceRole, inCartRole };

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The first character of the name in upper case, "?" for an empty name.
QString nameInitial(const QString& name);

}  // namespace morvado
