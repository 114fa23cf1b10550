// An item's stock as the catalogue screens show it: the quantity in large
// type, coloured by its status, above the status chip (a dot and "In Stock",
// "Low Stock", …), right-aligned. It is painted into a cell or a card, so a
// list of thousands of items costs no widgets.
//
//   StockQtyDisplay::paint(painter, cell, item, dark, option.font);
#pragma once

#include "core/database/generated/items_table.h"

#include <QFont>
#include <QRect>
#include <QSize>

class QPainter;

namespace morvado {

struct StockQtyDisplay {
  // The room both lines take; their height is the same for every item.
  static QSize size(const Item& item, const QFont& font);
  static int height(const QFont& font);
  // Both lines at the right of `area`, from its top, sharing any room beyond them (centred if it is too low).
  static void paint(QPainter* painter, const QRect& area, const Item& item, bool isDark, const QFont& font);
};

}  // namespace morvado
