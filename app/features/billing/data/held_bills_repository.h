// HeldBillsRepository: the one reader and writer of held_bills, which keeps
// carts not yet paid: parked bills (no table id; held at the register and
// recalled later) and table orders (one row per dining table, kept while the
// guests are served). Lines are held-cart text (held_cart_codec.h) and come
// back with the live catalogue's stock, sort order and low-stock level.
//
//   std::int64_t id = co_await repository->hold(customerId, cart.items, QStringLiteral("Bill #3"),
//                                               cart.orderType, cart.discount - cart.pointsDiscount,
//                                               cart.activeQuotationId);
//   subscription_ = repository->watchAll().listen([this](const std::vector<HeldCart>& held) { show(held); });
//
// Database errors reach the caller. A row whose text cannot be read comes back
// as an unreadable HeldCart and is never changed or deleted here unasked.
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_executor.h"
#include "core/database/generated/held_bills_table.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_number_service.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/held_cart.h"
#include "features/billing/data/held_cart_codec.h"
#include "domain/order_type.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

class HeldBillsRepository {
 public:
  explicit HeldBillsRepository(std::shared_ptr<AppDatabase> database) : database_(database), executor_(*database) {}
  // One whose statements join a caller's transaction (a table merge, a shift, a
  // cancel); it must outlive the tasks it gives.
  HeldBillsRepository(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor)
      : database_(std::move(database)), executor_(std::move(executor)) {}

  // Parks a cart, with the estimate it came from; gives the new row's id.
  Task<std::int64_t> hold(std::optional<std::int64_t> customerId, std::vector<CartItem> lines, QString label,
                          std::optional<OrderType> orderType, Money discount,
                          std::optional<std::int64_t> quotationId = std::nullopt) const;
  // Gives the number of rows deleted: 0 when the row was already gone.
  Task<int> deleteHeldBill(std::int64_t id) const;
  // Every row, parked bills and table orders, oldest first; again after every change.
  Stream<std::vector<HeldCart>> watchAll() const;
  // The same rows read once.
  Task<std::vector<HeldCart>> readAll() const;

  Task<std::optional<HeldBill>> sessionForTable(QString tableId) const;
  Task<std::optional<HeldCart>> loadTableSession(QString tableId) const;
  // Writes the table's one row (created on the first save). Other lines than
  // the stored ones clear bill_printed_at; last_kot_items_json changes only
  // when given; note, held_at and reserved_bill_number are never touched.
  Task<void> saveTableSession(QString tableId, QString tableLabel, std::vector<CartItem> lines, Money discount,
                              std::optional<std::int64_t> customerId, std::optional<OrderType> orderType,
                              std::optional<QString> lastKotItemsJson = std::nullopt) const;
  // The lines last sent to the kitchen; a table without a row stays without one.
  Task<void> setLastKot(QString tableId, std::vector<CartItem> lines) const;
  Task<void> clearTableSession(QString tableId) const;
  // Draws the next bill number inside the transaction that keeps it on the
  // table's row, at `at`, unless the row has one already; gives the number the
  // row keeps, none when the table has no row.
  Task<std::optional<std::int64_t>> reserveBillNumber(QString tableId, BillNumberPlan plan, QDateTime at) const;
  // The table's bill was printed at `at`; its next change of lines clears the mark.
  Task<void> markBillPrinted(QString tableId, QDateTime at) const;
  // A merged order: its start, no bill printed for it, and the number it keeps.
  Task<void> restartTableSession(QString tableId, QDateTime heldAt,
                                 std::optional<std::int64_t> reservedBillNumber) const;
  // The table's order moves to another table, everything else kept; gives the rows moved.
  Task<int> moveTableSession(QString fromTableId, QString toTableId, QString toTableLabel) const;

 private:
  std::shared_ptr<AppDatabase> database_;
  DatabaseExecutor executor_;
};

extern const Provider<std::shared_ptr<HeldBillsRepository>> heldBillsRepositoryProvider;

// Parked bills and table orders alike, oldest first.
extern const StreamProvider<std::vector<HeldCart>> heldCartsProvider;

// The parked bills (rows without a table), oldest first; empty while loading or after an error.
extern const Provider<std::vector<HeldCart>> heldBillsProvider;

}  // namespace morvado
