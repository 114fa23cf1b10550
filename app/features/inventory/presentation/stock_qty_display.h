// StockQtyDisplay: an item's stock in large type, coloured by its status,
// above the status chip (a dot and "In Stock", "Low Stock", …).
#pragma once

#include "core/database/generated/items_table.h"

#include <QWidget>

namespace morvado {

class StockQtyDisplay : public QWidget {
  Q_OBJECT

 public:
  StockQtyDisplay(const Item& item, bool isDark, QWidget* parent = nullptr);
};

}  // namespace morvado
