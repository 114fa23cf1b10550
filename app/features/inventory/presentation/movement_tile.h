// One stock movement in a list: an arrow in or out, the kind (after the
// item's name where several items are listed), when, the document behind it,
// the note and who; at the end the signed change and the balance after it.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace morvado {

// "Bill #12", "PO #3", "Return #4" for the kinds that carry a document; empty otherwise.
QString movementReferenceText(const StockMovement& movement);
// "+2" or "−1.5" (U+2212), in the item's unit (NOS when there is no item).
QString movementChangeText(const StockMovement& movement, const std::optional<Item>& item);

class MovementTile : public QWidget {
  Q_OBJECT

 public:
  MovementTile(const StockMovement& movement, const std::optional<Item>& item, bool showItemName,
               const QColor& mutedText, QWidget* parent = nullptr);
};

}  // namespace morvado
