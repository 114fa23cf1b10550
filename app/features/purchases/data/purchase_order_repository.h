// PurchaseOrderRepository: draft purchase orders with their lines. An order
// and its lines are written in one transaction, each line at the item's cost.
//
//   std::int64_t orderId = co_await repository->createWithLines(supplierId, {{milk, 20}, {sugar, 5}});
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace morvado {

// Items and the quantity to order of each, in order.
using OrderQuantities = std::vector<std::pair<Item, double>>;

class PurchaseOrderRepository {
 public:
  explicit PurchaseOrderRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // A new draft order for the supplier, one line per quantity above 0 (an
  // order without lines is still made); gives the order's id.
  Task<std::int64_t> createWithLines(std::int64_t supplierId, OrderQuantities quantities) const;

 private:
  DatabaseExecutor db_;
};

inline const Provider<std::shared_ptr<PurchaseOrderRepository>> purchaseOrderRepositoryProvider{
    "purchaseOrderRepositoryProvider",
    [](Ref& ref) { return std::make_shared<PurchaseOrderRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
