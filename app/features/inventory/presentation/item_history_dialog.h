// The stock history of one item, newest first, following new movements while
// it is open.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QDialog>


namespace morvado {

class MovementHistoryView;

class ItemHistoryDialog : public QDialog {
  Q_OBJECT

 public:
  ItemHistoryDialog(ProviderContainer& container, Item item, QWidget* parent = nullptr);

 private:
  void showMovements(const std::vector<StockMovement>& movements);

  Item item_;
  MovementHistoryView* body_;
  Subscription movements_;
};

Task<void> showItemHistoryDialog(QWidget* context, ProviderContainer& container, Item item);

}  // namespace morvado
