// What the stock screen reaches in purchases: the reorder of low stock into a
// draft purchase order, and the suppliers' page. Purchases stand above
// inventory and supply it (features/purchases/presentation/stock_purchasing.cpp).
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvado {

using Navigate = std::function<void(const QString& location)>;

struct StockPurchasing {
  // The screen's tracked items; `push` opens a location on top of the screen.
  std::function<Task<void>(QPointer<QWidget> screen, ProviderContainer* container, std::vector<Item> trackedItems,
                           Navigate push)>
      reorder;
  QString suppliersLocation;
};

extern const Provider<StockPurchasing> stockPurchasingProvider;

}  // namespace morvado
