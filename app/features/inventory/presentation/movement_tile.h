// Stock movements in a list: each tile shows an arrow in or out, the kind
// (after the item's name where several items are listed), when, the document
// behind it, the note and who; at the end the signed change and the balance
// after it. The tiles are rows of MovementListModel painted by
// MovementTileDelegate, so a long history costs one view; the subtitle wraps,
// and a line parts one tile from the next.
//
// MovementHistoryView holds the list, or in its place a line saying there is
// nothing yet.
//
//   auto* history = new MovementHistoryView(QStringLiteral("No changes recorded yet"), this);
//   history->showRows(rows, /*showItemName=*/true);
#pragma once

#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStackedWidget>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

class QLabel;
class QListView;

namespace morvado {

// "Bill #12", "PO #3", "Return #4" for the kinds that carry a document; empty otherwise.
QString movementReferenceText(const StockMovement& movement);
// "+2" or "−1.5" (U+2212), in the item's unit (NOS when there is no item).
QString movementChangeText(const StockMovement& movement, const std::optional<Item>& item);

struct MovementTileRow {
  StockMovement movement;
  std::optional<Item> item;  // none when the item is gone
};

class MovementListModel : public QAbstractListModel {
 public:
  // The tile's texts, and whether stock came in.
  enum Role { titleRole = Qt::UserRole + 1, subtitleRole, changeRole, balanceRole, incomingRole };

  using QAbstractListModel::QAbstractListModel;

  void show(std::vector<MovementTileRow> rows, bool showItemName);
  void setMutedText(const QColor& colour) { muted_ = colour; }
  const QColor& mutedText() const { return muted_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<MovementTileRow> rows_;
  bool showItemName_ = true;
  QColor muted_;
};

class MovementTileDelegate : public QStyledItemDelegate {
 public:
  // Its tiles take the width of `list`, which it lays out again when that changes.
  explicit MovementTileDelegate(QListView* list);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QListView* list_;
};

class MovementHistoryView : public QStackedWidget {
 public:
  // `emptyText` stands centred, muted, while there are no movements.
  MovementHistoryView(const QString& emptyText, QWidget* parent);

  QLabel* emptyLabel() const { return empty_; }
  QListView* list() const { return list_; }
  void showRows(std::vector<MovementTileRow> rows, bool showItemName);

 private:
  QLabel* empty_;
  QListView* list_;
  MovementListModel* model_;
};

}  // namespace morvado
