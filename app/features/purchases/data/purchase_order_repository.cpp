#include "features/purchases/data/purchase_order_repository.h"

#include "core/database/generated/purchase_order_lines_table.h"
#include "core/database/generated/purchase_orders_table.h"

namespace morvado {

namespace {

using tables::purchaseOrders;
using tables::purchaseOrderLines;

Task<std::int64_t> createIn(Transaction tx, std::int64_t supplierId, OrderQuantities quantities) {
  Task<std::int64_t> inserting = tx.insert(purchaseOrders(), PurchaseOrdersCompanion::insert(supplierId));
  const std::int64_t orderId = co_await std::move(inserting);
  for (const auto& [item, quantity] : quantities) {
    if (quantity <= 0) continue;
    Task<std::int64_t> line = tx.insert(
        purchaseOrderLines(),
        PurchaseOrderLinesCompanion::insert(orderId, item.id, quantity, {.unitCost = item.costPrice.value_or(0)}));
    co_await std::move(line);
  }
  co_return orderId;
}

Task<std::int64_t> create(DatabaseExecutor db, std::int64_t supplierId, OrderQuantities quantities) {
  Task<std::int64_t> creating = db.transaction([supplierId, quantities = std::move(quantities)](Transaction tx) {
    return createIn(std::move(tx), supplierId, quantities);
  });
  co_return co_await std::move(creating);
}

}  // namespace

Task<std::int64_t> PurchaseOrderRepository::createWithLines(std::int64_t supplierId, OrderQuantities quantities) const {
  return create(db_, supplierId, std::move(quantities));
}

}  // namespace morvado
