// MaxExtentGridLayout: cells no wider than a limit, as many columns as the
// width needs for that, all cells of one size: the width over the height
// `aspect`, or taller where an item asks for more at that width
// (heightForWidth), so a card's text is never cut by its cell.
//
//   auto* grid = new MaxExtentGridLayout({.maxCellWidth = 200, .spacing = 10, .aspect = 1.15}, cells);
//   grid->addWidget(card);
#pragma once

#include <QLayout>
#include <QList>

namespace morvado {

struct MaxExtentGrid {
  int maxCellWidth = 200;
  int spacing = 10;
  double aspect = 1.0;  // width / height
};

class MaxExtentGridLayout : public QLayout {
 public:
  explicit MaxExtentGridLayout(MaxExtentGrid grid, QWidget* parent = nullptr);
  ~MaxExtentGridLayout() override;

  // The columns and the cell size the layout uses at this width.
  int columnsAt(int width) const;
  QSize cellSizeAt(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  MaxExtentGrid grid_;
  QList<QLayoutItem*> items_;
};

}  // namespace morvado
