/*
 * Lays a list of child widgets out as equal tiles, row by row from the top left. One calculation,
 * tilesFor, turns a width into a column count and a tile size. Both heightForWidth, which a layout
 * asks, and place, which sets the geometries, go through it, so the reported height matches what
 * is drawn. New cards and each resize lead back to place.
 */
#include "core/widgets/card_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace morvado {

CardGrid::CardGrid(CardGridShape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CardGrid::setCards(std::vector<QWidget*> cards) {
  // Cards also present in the new list survive; the rest are deleted at once. Entries must not be
  // null.
  for (QWidget* card : cards_) {
    if (std::find(cards.begin(), cards.end(), card) == cards.end()) delete card;
  }
  cards_ = std::move(cards);
  for (QWidget* card : cards_) {
    card->setParent(this);
    // setParent hides a widget, so each card has to be shown again.
    card->show();
  }
  updateGeometry();
  place();
}

CardGrid::Tiles CardGrid::tilesFor(int width) const {
  const int inside = std::max(1, width - 2 * shape_.margin);
  Tiles tiles;
  // Rounding up keeps tiles within the maximum. With the default shape, width 500 leaves 468
  // inside: 480 / 232 gives 3 columns, each (468 - 24) / 3 = 148 wide.
  tiles.columns = std::max(1, static_cast<int>(std::ceil(double(inside + shape_.spacing) /
                                                          double(shape_.maxTileWidth + shape_.spacing))));
  tiles.width = std::max(1, (inside - (tiles.columns - 1) * shape_.spacing) / tiles.columns);
  tiles.height = static_cast<int>(std::round(tiles.width / shape_.aspect));
  return tiles;
}

int CardGrid::heightForWidth(int width) const {
  if (cards_.empty()) return 0;
  const Tiles tiles = tilesFor(width);
  // Rounds up for a part-filled last row: 7 cards in 3 columns take 3 rows.
  const int rows = (static_cast<int>(cards_.size()) + tiles.columns - 1) / tiles.columns;
  return 2 * shape_.margin + rows * tiles.height + (rows - 1) * shape_.spacing;
}

QSize CardGrid::sizeHint() const {
  const int width = 3 * shape_.maxTileWidth + 2 * shape_.spacing + 2 * shape_.margin;
  return {width, heightForWidth(width)};
}

void CardGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void CardGrid::place() {
  const Tiles tiles = tilesFor(width());
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int row = static_cast<int>(i) / tiles.columns;
    const int column = static_cast<int>(i) % tiles.columns;
    cards_[i]->setGeometry(shape_.margin + column * (tiles.width + shape_.spacing),
                           shape_.margin + row * (tiles.height + shape_.spacing), tiles.width, tiles.height);
  }
}

}  // namespace morvado
