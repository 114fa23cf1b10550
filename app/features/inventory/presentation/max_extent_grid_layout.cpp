/*
 * Lays items out in equal cells, using just enough columns to keep a cell within maxCellWidth.
 * columnsAt() and cellSizeAt() hold the arithmetic, and both heightForWidth() and setGeometry()
 * use them, so the height asked for matches the placement.
 */
#include "features/inventory/presentation/max_extent_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace morvado {

MaxExtentGridLayout::MaxExtentGridLayout(MaxExtentGrid grid, QWidget* parent) : QLayout(parent), grid_(grid) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt() returns null once none are left. Deleting a widget's
// item does not delete the widget.
MaxExtentGridLayout::~MaxExtentGridLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void MaxExtentGridLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* MaxExtentGridLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

// The spacing is added to the width because the last column has no gap after it. With cells up to
// 200 and spacing 10, a width of 600 gives 610 / 210, rounded up to 3.
int MaxExtentGridLayout::columnsAt(int width) const {
  const int step = grid_.maxCellWidth + grid_.spacing;
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(width + grid_.spacing) / step)));
}

// One size serves all cells: in that example (600 - 20) / 3 = 193 wide. The aspect sets the
// height, and the item needing most height can raise it for everyone.
QSize MaxExtentGridLayout::cellSizeAt(int width) const {
  const int columns = columnsAt(width);
  const int cellWidth = std::max(1, (width - grid_.spacing * (columns - 1)) / columns);
  int cellHeight = static_cast<int>(std::lround(cellWidth / grid_.aspect));
  for (const QLayoutItem* item : items_) {
    if (item->hasHeightForWidth()) cellHeight = std::max(cellHeight, item->heightForWidth(cellWidth));
  }
  return {cellWidth, cellHeight};
}

int MaxExtentGridLayout::heightForWidth(int width) const {
  if (items_.isEmpty()) return 0;
  // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(items_.size()) + columnsAt(width) - 1) / columnsAt(width);
  return rows * cellSizeAt(width).height() + (rows - 1) * grid_.spacing;
}

QSize MaxExtentGridLayout::sizeHint() const {
  const int columns = std::max<int>(1, std::min<int>(static_cast<int>(items_.size()), 3));
  const int width = columns * grid_.maxCellWidth + (columns - 1) * grid_.spacing;
  return {width, heightForWidth(width)};
}

QSize MaxExtentGridLayout::minimumSize() const {
  // One narrow column: the scroll area around the sheet never scrolls sideways.
  const int width = grid_.maxCellWidth / 2;
  return {width, 0};
}

void MaxExtentGridLayout::setGeometry(const QRect& rect) {
  // The base class stores the rectangle that contentsRect() is computed from, so this comes first.
  QLayout::setGeometry(rect);
  const QRect area = contentsRect();
  const int columns = columnsAt(area.width());
  const QSize cell = cellSizeAt(area.width());
  // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
  for (int i = 0; i < items_.size(); ++i) {
    const int row = i / columns;
    const int column = i % columns;
    items_[i]->setGeometry(QRect(QPoint(area.x() + column * (cell.width() + grid_.spacing),
                                        area.y() + row * (cell.height() + grid_.spacing)),
                                 cell));
  }
}

}  // namespace morvado
