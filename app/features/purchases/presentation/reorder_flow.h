// Reorder of low stock: the low and out-of-stock items become a draft
// purchase order for one supplier, after the supplier and the quantities are
// chosen. The screen's message then offers to open the supplier.
//
//   spawn(runReorderFlow(this, &container, trackedItems, push));
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/inventory/presentation/stock_purchasing.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace morvado {

Task<void> runReorderFlow(QPointer<QWidget> screen, ProviderContainer* container, std::vector<Item> trackedItems,
                          Navigate push);

}  // namespace morvado
