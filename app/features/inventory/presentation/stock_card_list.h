// The stock levels list as a model and a painter: one card per shown item
// (its name, code, cost and alert level, its stock with the status chip and a
// "History" button), so a catalogue of tens of thousands costs one view, not
// widgets per card. The model keeps the tab's list of items and the places in
// it of the cards shown; a press on a card opens its adjustment, on its
// button its history. The card's frame is drawn once per look.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/utils/currency.h"
#include "features/inventory/data/stock_screen_queries.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace morvado {

struct StockCardLook {
  CurrencyFormatter money;
  bool dark = false;

  bool operator==(const StockCardLook&) const = default;
};

class StockCardModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The cards of `items` at `shown`, in that order.
  void show(StockItems items, std::vector<std::uint32_t> shown, StockCardLook look);
  const Item& itemAt(int row) const { return (*items_)[shown_[static_cast<std::size_t>(row)]]; }
  const StockCardLook& look() const { return look_; }
  // "MLK1 · Cost ₹48.00 · Alert at 10".
  QString subtitleOf(const Item& item) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  StockItems items_ = std::make_shared<const std::vector<Item>>();
  std::vector<std::uint32_t> shown_;
  StockCardLook look_;
};

class StockCardDelegate : public QStyledItemDelegate {
 public:
  using ItemAction = std::function<void(const Item&)>;

  static constexpr int kGap = 6;  // between cards

  StockCardDelegate(ItemAction adjust, ItemAction history, QObject* parent);

  // A card's height and the gap below it, for the list's font.
  static int rowHeight(const QFont& font);
  // Where a card's "History" button stands, in the card's cell.
  static QRect historyButton(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  const QPixmap& frame(QSize size, bool dark, qreal ratio) const;

  ItemAction adjust_;
  ItemAction history_;
  QPersistentModelIndex pressedButton_;
  QPersistentModelIndex hoveredButton_;
  mutable std::map<std::tuple<int, int, bool, qreal>, QPixmap> frames_;
};

}  // namespace morvado
