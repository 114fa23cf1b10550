/*
 * Keeps purchase orders with their lines and turns a received order into stock. The repository's
 * writing methods pass their work to the free coroutines above them. Creating, adding a line,
 * deleting a draft and receiving run in a transaction because they read or write several rows that
 * must agree; the other edits are single statements. An order stays a draft until receiving sets
 * its status and time, after which deleting and receiving both return false.
 */
#include "features/purchases/data/purchase_order_repository.h"

#include "core/database/select_query.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/purchases/data/supplier_repository.h"

#include <cmath>

namespace morvado {

namespace {

using tables::items;
using tables::purchaseOrderLines;
using tables::purchaseOrders;

// Inserts the order first because its lines need the new id. If no quantity is above zero, the
// order is still created, without lines.
Task<std::int64_t> createIn(Transaction tx, std::int64_t supplierId, OrderQuantities quantities) {
  Task<std::int64_t> inserting = tx.insert(purchaseOrders(), PurchaseOrdersCompanion::insert(supplierId));
  const std::int64_t orderId = co_await std::move(inserting);
  for (const auto& [item, quantity] : quantities) {
    if (quantity <= 0) continue;
    // The item's present cost price is copied into the line. An unknown cost becomes 0, which
    // receiving takes as "leave the item's cost alone".
    Task<std::int64_t> line = tx.insert(
        purchaseOrderLines(),
        PurchaseOrderLinesCompanion::insert(orderId, item.id, quantity, {.unitCost = item.costPrice.value_or(0)}));
    co_await std::move(line);
  }
  co_return orderId;
}

Task<std::int64_t> createOrder(DatabaseExecutor db, std::int64_t supplierId, OrderQuantities quantities) {
  Task<std::int64_t> creating = db.transaction([supplierId, quantities = std::move(quantities)](Transaction tx) {
    // The quantities are copied into the coroutine, so it does not depend on the lambda's capture
    // while it waits.
    return createIn(std::move(tx), supplierId, quantities);
  });
  co_return co_await std::move(creating);
}

// Replaces both values and adds nothing to the old ones. It accepts any executor, so it works
// alone for updateLine and inside the transaction of addOrMergeLine.
Task<int> setLine(DatabaseExecutor db, std::int64_t lineId, double quantity, double unitCost) {
  PurchaseOrderLinesCompanion record{.quantity = quantity, .unitCost = unitCost};
  Task<int> updating = db.update(purchaseOrderLines(), std::move(record), purchaseOrderLines().id.equals(lineId));
  co_return co_await std::move(updating);
}

// Adds to the line the item already has, or inserts a new one. The quantities are summed but the
// newer unit cost replaces the old, without averaging: 5 at 10 plus 3 at 12 becomes 8 at 12.
Task<void> addOrMergeLine(Transaction tx, std::int64_t orderId, std::int64_t itemId, double quantity,
                          double unitCost) {
  Task<std::vector<PurchaseOrderLine>> reading =
      tx.select(purchaseOrderLines())
          .where(purchaseOrderLines().purchaseOrderId.equals(orderId) && purchaseOrderLines().itemId.equals(itemId))
          .orderBy({purchaseOrderLines().id.asc()})
          .get();
  const std::vector<PurchaseOrderLine> existing = co_await std::move(reading);
  if (!existing.empty()) {
    // Should the order hold several lines for the item, the oldest takes the quantity, since they
    // are read by ascending id.
    Task<int> updating = setLine(tx, existing.front().id, existing.front().quantity + quantity, unitCost);
    co_await std::move(updating);
    co_return;
  }
  Task<std::int64_t> inserting = tx.insert(
      purchaseOrderLines(), PurchaseOrderLinesCompanion::insert(orderId, itemId, quantity, {.unitCost = unitCost}));
  co_await std::move(inserting);
}

// The lookup and the write share one transaction, so two adds of the same item do not both find it
// missing and insert it twice.
Task<void> addOrderLine(DatabaseExecutor db, std::int64_t orderId, std::int64_t itemId, double quantity,
                        double unitCost) {
  Task<void> adding = db.transaction([=](Transaction tx) {
    return addOrMergeLine(std::move(tx), orderId, itemId, quantity, unitCost);
  });
  co_await std::move(adding);
}

// Deletes the line alone. The order remains even when this was its last line, and receiving then
// refuses it.
Task<int> removeOrderLine(DatabaseExecutor db, std::int64_t lineId) {
  Task<int> deleting = db.deleteWhere(purchaseOrderLines(), purchaseOrderLines().id.equals(lineId));
  co_return co_await std::move(deleting);
}

// Writes both fields each time, so a caller changing one must pass the present value of the other
// too.
Task<int> writeDetails(DatabaseExecutor db, std::int64_t orderId, QString invoiceNo, QString notes) {
  PurchaseOrdersCompanion record{.invoiceNo = blankToNull(invoiceNo), .notes = blankToNull(notes)};
  Task<int> updating = db.update(purchaseOrders(), std::move(record), purchaseOrders().id.equals(orderId));
  co_return co_await std::move(updating);
}

// Reads through the caller's transaction, so the status checked is the one the following writes
// act on.
Task<std::optional<PurchaseOrder>> readOrder(Transaction tx, std::int64_t orderId) {
  Task<std::optional<PurchaseOrder>> reading =
      tx.select(purchaseOrders()).where(purchaseOrders().id.equals(orderId)).getSingleOrNull();
  co_return co_await std::move(reading);
}

Task<bool> deleteDraftIn(Transaction tx, std::int64_t orderId) {
  Task<std::optional<PurchaseOrder>> reading = readOrder(tx, orderId);
  const std::optional<PurchaseOrder> order = co_await std::move(reading);
  // Any status other than received counts as a draft. A missing order gives the same false as a
  // received one.
  if (!order || order->status == kReceivedOrderStatus) co_return false;
  // Lines go before the order, so no line is left pointing at an order that is gone.
  Task<int> lines = tx.deleteWhere(purchaseOrderLines(), purchaseOrderLines().purchaseOrderId.equals(orderId));
  co_await std::move(lines);
  Task<int> header = tx.deleteWhere(purchaseOrders(), purchaseOrders().id.equals(orderId));
  co_await std::move(header);
  co_return true;
}

Task<bool> deleteDraftOrder(DatabaseExecutor db, std::int64_t orderId) {
  Task<bool> deleting = db.transaction([orderId](Transaction tx) { return deleteDraftIn(std::move(tx), orderId); });
  co_return co_await std::move(deleting);
}

// The check of the status and the change of it share the transaction, so a
// second press finds the order received and adds nothing.
Task<bool> receiveIn(Transaction tx, std::int64_t orderId, std::optional<QString> staffName, QDateTime now) {
  Task<std::optional<PurchaseOrder>> reading = readOrder(tx, orderId);
  const std::optional<PurchaseOrder> order = co_await std::move(reading);
  if (!order || order->status == kReceivedOrderStatus) co_return false;
  Task<std::vector<PurchaseOrderLine>> readingLines =
      tx.select(purchaseOrderLines()).where(purchaseOrderLines().purchaseOrderId.equals(orderId)).get();
  const std::vector<PurchaseOrderLine> lines = co_await std::move(readingLines);
  // An empty order stays a draft, so lines can still be added and it can be received later.
  if (lines.empty()) co_return false;
  // The stock movements carry this text: invoice number 17 gives "Invoice 17", and without a
  // number they get no note.
  const std::optional<QString> note =
      order->invoiceNo ? std::optional(QStringLiteral("Invoice ") + *order->invoiceNo) : std::nullopt;
  for (const PurchaseOrderLine& line : lines) {
    // Each line raises the stock by its quantity, and refId ties the movement back to this order.
    Task<std::optional<double>> moving = StockLedger::adjust(tx, {.itemId = line.itemId,
                                                                  .delta = line.quantity,
                                                                  .type = StockMovementType::purchase,
                                                                  .refId = orderId,
                                                                  .note = note,
                                                                  .staffName = staffName});
    co_await std::move(moving);
    // The latest purchase price becomes the item's cost price: a cost of 40 and a line at 45 give
    // 45. A line at 0 leaves the 40 in place.
    if (line.unitCost > 0) {
      ItemsCompanion cost{.costPrice = std::optional<double>(line.unitCost)};
      Task<int> costing = tx.update(items(), std::move(cost), items().id.equals(line.itemId));
      co_await std::move(costing);
    }
  }
  // Comes after the stock changes but in the same transaction, so a failure on the way leaves
  // neither the stock nor the status changed.
  PurchaseOrdersCompanion received{.status = kReceivedOrderStatus, .receivedAt = std::optional(now)};
  Task<int> closing = tx.update(purchaseOrders(), std::move(received), purchaseOrders().id.equals(orderId));
  co_await std::move(closing);
  co_return true;
}

Task<bool> receiveOrder(DatabaseExecutor db, std::int64_t orderId, std::optional<QString> staffName, QDateTime now) {
  Task<bool> receiving = db.transaction([orderId, staffName, now](Transaction tx) {
    return receiveIn(std::move(tx), orderId, staffName, now);
  });
  co_return co_await std::move(receiving);
}

// The item is read as optional because the left join in watchLines can give a line without one.
std::vector<PoLine> poLinesOf(const std::vector<TypedResult>& rows) {
  std::vector<PoLine> lines;
  lines.reserve(rows.size());
  for (const TypedResult& row : rows) {
    lines.push_back({.line = row.readTable(purchaseOrderLines()), .item = row.readTableOrNull(items())});
  }
  return lines;
}

}  // namespace

Money poLineValue(const PurchaseOrderLine& line) { return Money::fromRupees(line.quantity * line.unitCost); }

// Adds up plain doubles and converts once at the end, so any rounding in the conversion happens
// once and not per line. The total can therefore differ slightly from the sum of poLineValue().
Money poTotal(const std::vector<PoLine>& lines) {
  double sum = 0;
  for (const PoLine& line : lines) sum += line.line.quantity * line.line.unitCost;
  return Money::fromRupees(sum);
}

// The same path as createWithLines with no quantities: the order starts empty and is filled
// through addLine.
Task<std::int64_t> PurchaseOrderRepository::create(std::int64_t supplierId) const {
  return createOrder(db_, supplierId, {});
}

Task<std::int64_t> PurchaseOrderRepository::createWithLines(std::int64_t supplierId,
                                                            OrderQuantities quantities) const {
  return createOrder(db_, supplierId, std::move(quantities));
}

Task<void> PurchaseOrderRepository::addLine(std::int64_t orderId, std::int64_t itemId, double quantity,
                                            double unitCost) const {
  return addOrderLine(db_, orderId, itemId, quantity, unitCost);
}

Task<int> PurchaseOrderRepository::updateLine(std::int64_t lineId, double quantity, double unitCost) const {
  return setLine(db_, lineId, quantity, unitCost);
}

Task<int> PurchaseOrderRepository::removeLine(std::int64_t lineId) const { return removeOrderLine(db_, lineId); }

Task<int> PurchaseOrderRepository::updateDetails(std::int64_t orderId, QString invoiceNo, QString notes) const {
  return writeDetails(db_, orderId, std::move(invoiceNo), std::move(notes));
}

Task<bool> PurchaseOrderRepository::deleteDraft(std::int64_t orderId) const { return deleteDraftOrder(db_, orderId); }

// The time is read here, before the transaction starts, and handed down as the order's receivedAt.
Task<bool> PurchaseOrderRepository::receive(std::int64_t orderId, std::optional<QString> staffName) const {
  return receiveOrder(db_, orderId, std::move(staffName), clock_->now());
}

// Newest orders first, with the id deciding between equal creation times. Without a supplier the
// orders of all suppliers are watched.
Stream<std::vector<PurchaseOrder>> PurchaseOrderRepository::watchOrders(std::optional<std::int64_t> supplierId) const {
  auto query = db_.select(purchaseOrders()).orderBy({purchaseOrders().createdAt.desc(), purchaseOrders().id.desc()});
  if (supplierId) query = query.where(purchaseOrders().supplierId.equals(*supplierId));
  return query.watch();
}

// The left join keeps a line whose item row no longer exists; an inner join would drop it from the
// list, and its value from a total made of these lines. Sorting by id shows lines in the order
// they were added.
Stream<std::vector<PoLine>> PurchaseOrderRepository::watchLines(std::int64_t orderId) const {
  return db_.select(purchaseOrderLines())
      .join({leftOuterJoin(items(), items().id.equalsColumn(purchaseOrderLines().itemId))})
      .where(purchaseOrderLines().purchaseOrderId.equals(orderId))
      .orderBy({purchaseOrderLines().id.asc()})
      .watch()
      .map(&poLinesOf);
}

const Provider<std::shared_ptr<PurchaseOrderRepository>> purchaseOrderRepositoryProvider{
    "purchaseOrderRepositoryProvider", [](Ref& ref) {
      return std::make_shared<PurchaseOrderRepository>(*ref.watch(appDatabaseProvider), ref.read(clockProvider));
    }};

}  // namespace morvado
