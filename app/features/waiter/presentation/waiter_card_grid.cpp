/*
 * Places cards by hand in equal columns, without a QLayout. columnsFor() turns a width into a
 * column count; place() and heightForWidth() derive the card size from it with the same formula
 * and must stay alike, or the last row is cut off or leaves a gap.
 */
#include "features/waiter/presentation/waiter_card_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace morvado {

WaiterCardGrid::WaiterCardGrid(int maxColumnWidth, int gap, double aspectRatio, QWidget* parent)
    : QWidget(parent), maxColumnWidth_(maxColumnWidth), gap_(gap), aspectRatio_(aspectRatio) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WaiterCardGrid::setCards(std::vector<QWidget*> cards) {
  // Every earlier card is deleted, so the new list must not contain one of them again.
  for (QWidget* old : cards_) old->deleteLater();
  cards_ = std::move(cards);
  for (QWidget* card : cards_) {
    card->setParent(this);
    card->show();
  }
  place();
  updateGeometry();
}

// Rounding up keeps a card within the maximum width. With maximum 200, gap 10 and width 500, 510 /
// 210 is 2.43, so 3 columns of (500 - 20) / 3 = 160. The maximum with 1 covers a width of zero.
int WaiterCardGrid::columnsFor(int width) const {
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(width + gap_) / (maxColumnWidth_ + gap_))));
}

int WaiterCardGrid::heightForWidth(int width) const {
  if (cards_.empty()) return 0;
  const int columns = columnsFor(width);
  const double cardWidth = static_cast<double>(width - gap_ * (columns - 1)) / columns;
  const int cardHeight = static_cast<int>(cardWidth / aspectRatio_);
  // Rounds up for an unfinished last row: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  return rows * cardHeight + (rows - 1) * gap_;
}

QSize WaiterCardGrid::sizeHint() const { return {maxColumnWidth_ * 2, heightForWidth(maxColumnWidth_ * 2)}; }

void WaiterCardGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void WaiterCardGrid::place() {
  const int width = this->width();
  const int columns = columnsFor(width);
  const double cardWidth = static_cast<double>(width - gap_ * (columns - 1)) / columns;
  const int cardHeight = static_cast<int>(cardWidth / aspectRatio_);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    // Taken from the fractional width, so that rounding losses do not add up across the columns.
    const int x = static_cast<int>(column * (cardWidth + gap_));
    cards_[i]->setGeometry(x, row * (cardHeight + gap_), static_cast<int>(cardWidth), cardHeight);
  }
  // Makes a surrounding scroll area scroll instead of squeezing the grid. It depends on the width
  // alone, so placing again at the same width changes nothing.
  setMinimumHeight(heightForWidth(width));
}

}  // namespace morvado
