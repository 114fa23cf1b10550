// Paints the products table's cells from ItemsTableModel: the picture (from
// the ItemPictureCache; the placeholder drawn once per look), the name over
// its id, the code and category chips, the price, the stock with its status
// chip and the row actions. Clicks on an action and its tooltip are found
// here too, so a row has no widget of its own.
#pragma once

#include "core/database/generated/items_table.h"
#include "features/inventory/presentation/item_picture_cache.h"
#include "features/inventory/presentation/item_row_actions.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace morvado {

class ItemsTableDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kPictureSide = 40;
  static constexpr int kPictureRadius = 8;
  static constexpr int kCellMargin = 4;

  using RunAction = std::function<void(ItemRowAction, const Item&)>;

  ItemsTableDelegate(std::shared_ptr<ItemPictureCache> pictures, RunAction run, QObject* parent);

  // The chips' fonts and the width a cell needs to show a chip of `text` whole.
  static QFont skuFont(const QFont& base);
  static int chipCellWidth(const QFontMetrics& metrics, const QString& text);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // Installed on the view's viewport: the mouse leaving it leaves every action.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paintPicture(QPainter* painter, const QRect& cell, const Item& item, bool dark) const;
  void paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const Item& item) const;
  static void paintChip(QPainter* painter, const QRect& cell, const QString& text, const QFont& font,
                        const QColor& textColour);
  void paintActions(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  const QPixmap& placeholder(bool dark, qreal ratio) const;
  void pointAt(const QModelIndex& index, std::optional<int> target, const QWidget* view);

  std::shared_ptr<ItemPictureCache> pictures_;
  RunAction run_;
  mutable std::map<std::tuple<bool, qreal>, QPixmap> placeholders_;
  // The action under the mouse, and the one pressed, by cell and place in the cell.
  QPersistentModelIndex hoveredCell_;
  std::optional<int> hoveredTarget_;
  QPersistentModelIndex pressedCell_;
  std::optional<int> pressedTarget_;
};

}  // namespace morvado
