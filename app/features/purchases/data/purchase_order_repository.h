// PurchaseOrderRepository: the one writer of purchase_orders and their lines.
// A draft is filled and changed freely; receiving puts every line into stock
// through the StockLedger, takes its unit cost as the item's cost price and
// closes the order, all in one transaction.
//
//   std::int64_t orderId = co_await repository->createWithLines(supplierId, {{milk, 20}, {sugar, 5}});
//   co_await repository->addLine(orderId, rice.id, 10, 52.5);
//   bool received = co_await repository->receive(orderId, staffName);   // false: missing, received or empty
//
// Refusals are results; database errors reach the caller with nothing written.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/purchase_order_lines_table.h"
#include "core/database/generated/purchase_orders_table.h"
#include "core/providers/provider.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "domain/money.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

inline const QString kDraftOrderStatus = QStringLiteral("draft");
inline const QString kReceivedOrderStatus = QStringLiteral("received");

// Items and the quantity to order of each, in order.
using OrderQuantities = std::vector<std::pair<Item, double>>;

// A line with the item it names; none when the item row is gone.
struct PoLine {
  PurchaseOrderLine line;
  std::optional<Item> item;
};

// quantity × unit cost, to the paisa.
Money poLineValue(const PurchaseOrderLine& line);
// The sum of the lines' values, rounded once.
Money poTotal(const std::vector<PoLine>& lines);

class PurchaseOrderRepository {
 public:
  PurchaseOrderRepository(DatabaseExecutor db, std::shared_ptr<Clock> clock)
      : db_(std::move(db)), clock_(std::move(clock)) {}

  // A new, empty draft; gives its id.
  Task<std::int64_t> create(std::int64_t supplierId) const;
  // A new draft order for the supplier, one line per quantity above 0 (an
  // order without lines is still made), each at the item's cost; gives its id.
  Task<std::int64_t> createWithLines(std::int64_t supplierId, OrderQuantities quantities) const;
  // Adds to the order's line of that item (taking the new cost), else a new line.
  Task<void> addLine(std::int64_t orderId, std::int64_t itemId, double quantity, double unitCost) const;
  Task<int> updateLine(std::int64_t lineId, double quantity, double unitCost) const;
  Task<int> removeLine(std::int64_t lineId) const;
  // Trimmed; a blank text clears its column.
  Task<int> updateDetails(std::int64_t orderId, QString invoiceNo, QString notes) const;
  // The draft and its lines; false for a missing or received order. Stock stays.
  Task<bool> deleteDraft(std::int64_t orderId) const;
  // Every line into stock, positive unit costs as cost prices, the order received
  // now; false, with nothing written, for a missing, received or empty order.
  Task<bool> receive(std::int64_t orderId, std::optional<QString> staffName) const;

  // Newest first; all suppliers when none is given.
  Stream<std::vector<PurchaseOrder>> watchOrders(std::optional<std::int64_t> supplierId) const;
  // In the order they were added.
  Stream<std::vector<PoLine>> watchLines(std::int64_t orderId) const;

 private:
  DatabaseExecutor db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<PurchaseOrderRepository>> purchaseOrderRepositoryProvider;

}  // namespace morvado
