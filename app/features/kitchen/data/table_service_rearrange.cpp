// Merging, moving and cancelling table orders.
#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kot_print_service.h"
#include "features/kitchen/data/kot_tickets.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/staff_access.h"

namespace morvado {

namespace {

// The table's order with its lines read; an order that cannot be read is never merged, moved or dropped.
Task<std::optional<HeldCart>> readableSession(ProviderContainer* container, QString tableId) {
  Task<std::optional<HeldCart>> loading = container->read(heldBillsRepositoryProvider)->loadTableSession(tableId);
  std::optional<HeldCart> session = co_await std::move(loading);
  // Thrown before the caller opens its transaction, so neither the merge nor the cancellation has
  // touched the stored order yet.
  if (session && !session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
  co_return session;
}

// Lines the kitchen was last sent. No order and no record both give an empty list, so callers need
// not tell them apart.
std::vector<CartItem> sentRecordOf(const std::optional<HeldCart>& session) {
  if (!session || !session->row().lastKotItemsJson) return {};
  return HeldCartCodec::decode(*session->row().lastKotItemsJson);
}

// The merged result, worked out in full before the transaction starts, so that writeMergedOrder
// only has to write.
struct MergedOrder {
  QString hostId;
  QString hostName;
  QString sourceId;
  std::vector<CartItem> lines;
  Money discount;
  std::optional<std::int64_t> customerId;
  std::optional<OrderType> orderType;
  std::optional<QString> sentJson;  // none: the host's record stays as it is
  QDateTime heldAt;
  std::optional<std::int64_t> reservedBillNumber;
};

// All four writes share one transaction, so the source is not cleared unless the host has received
// the order and the open kitchen tickets move along with it.
Task<void> writeMergedOrder(Transaction tx, std::shared_ptr<AppDatabase> database, MergedOrder order) {
  const HeldBillsRepository heldBills(database, tx);
  // Built on tx rather than taken from the container, so its writes belong to this transaction.
  co_await heldBills.saveTableSession(order.hostId, order.hostName, order.lines, order.discount, order.customerId,
                                      order.orderType, order.sentJson);
  // Follows the save, so that a host that had no order has one to carry the start time and the
  // reserved number.
  co_await heldBills.restartTableSession(order.hostId, order.heldAt, order.reservedBillNumber);
  co_await heldBills.clearTableSession(order.sourceId);
  co_await moveOpenKots(tx, order.sourceId, order.hostId, order.hostName);
}

// Moves the order first, in one transaction, then links the tables and last reloads the register.
// A source without an order skips the first part and is only linked.
Task<void> mergeTables(const TableService* service, ProviderContainer* container, QString tableId, QString targetId) {
  // The target may itself be merged: merging table 4 into table 5, when 5 belongs to 2, puts the
  // order on 2.
  const QString host = service->hostOf(targetId);
  // Without this an order would be merged with itself, doubling its lines, and then be cleared as
  // the source.
  if (tableId == host) co_return;
  const DiningTable source = service->table(tableId);
  // The source is not resolved to its host, because merging it would otherwise take along an order
  // that belongs to another table.
  if (source.mergedInto) throw TableStateError((source.name + " is already merged with another table.").toStdString());
  const DiningTable hostTable = service->table(host);
  // Noted before the first wait, to decide at the end whether the register was showing one of the
  // two tables.
  const std::optional<QString> onRegister = registerTableId(*container);
  const LifetimeWatch containerAlive = container->watch();
  // Must come before holdRegister: a write-back returns without writing while the table order is
  // held.
  co_await service->flushRegister();
  if (!containerAlive.alive()) co_return;
  // Kept to the end of the coroutine. While it is held no write-back can store the old cart over
  // the merged order. It is empty when the register was never opened.
  const auto registerHeld = service->holdRegister();

  Task<std::optional<HeldCart>> readingSource = readableSession(container, tableId);
  const std::optional<HeldCart> sourceSession = co_await std::move(readingSource);
  if (!containerAlive.alive()) co_return;
  Task<std::optional<HeldCart>> readingHost = readableSession(container, host);
  const std::optional<HeldCart> hostSession = co_await std::move(readingHost);
  if (!containerAlive.alive()) co_return;
  if (sourceSession) {
    const HeldBill& from = sourceSession->row();
    const HeldBill* into = hostSession ? &hostSession->row() : nullptr;
    // The kitchen's records are merged like the lines, so items already sent from either table
    // still count as sent.
    const std::vector<CartItem> sent = mergeCartLines(sentRecordOf(hostSession), sentRecordOf(sourceSession));
    // The earlier start wins, and equal times keep the host's. A source held at 19:05 and a host
    // held at 19:20 give 19:05.
    const bool sourceStartedFirst = !into || from.heldAt < into->heldAt;
    // Discounts add up, so 50 and 20 become 70. For customer, order type and bill number the
    // host's value wins and the source's only fills a gap.
    MergedOrder order{
        .hostId = host,
        .hostName = hostTable.name,
        .sourceId = tableId,
        .lines = mergeCartLines(hostSession ? hostSession->lines() : std::vector<CartItem>{}, sourceSession->lines()),
        .discount = (hostSession ? hostSession->discount() : Money()) + sourceSession->discount(),
        .customerId = into && into->customerId ? into->customerId : from.customerId,
        .orderType = into && orderTypeFromStorage(into->orderType) ? orderTypeFromStorage(into->orderType)
                                                                   : orderTypeFromStorage(from.orderType),
        .sentJson = sent.empty() ? std::nullopt : std::optional(HeldCartCodec::encode(sent)),
        .heldAt = sourceStartedFirst ? from.heldAt : into->heldAt,
        .reservedBillNumber = into && into->reservedBillNumber ? into->reservedBillNumber : from.reservedBillNumber,
    };
    std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
    // The lambda copies database and order, and writeMergedOrder takes them by value, so the
    // suspended write does not depend on this frame's variables.
    Task<void> writing = database->transaction(
        [database, order](Transaction tx) { return writeMergedOrder(std::move(tx), database, order); });
    co_await std::move(writing);
    // The order is whole on the host; the tables' marks wait for the next run's merge.
    if (!containerAlive.alive()) co_return;
  }
  std::shared_ptr<DiningTablesNotifier> tables = container->notifier(diningTablesProvider);
  co_await tables->setMergedInto(tableId, host);
  if (!containerAlive.alive()) co_return;
  // Tables already merged into the source follow it: if 7 belonged to 4 and 4 joins 2, then 7 now
  // points at 2.
  co_await tables->relinkMerged(tableId, host);
  if (!containerAlive.alive()) co_return;
  // Either table on the register ends up as the host, whose order has changed in both cases.
  if (onRegister == tableId || onRegister == host) co_await service->loadRegister(host);
}

// Order and open kitchen tickets move in one transaction, so the tickets do not stay behind under
// the old table.
Task<void> writeMovedOrder(Transaction tx, std::shared_ptr<AppDatabase> database, QString from, QString to,
                           QString toName) {
  const HeldBillsRepository heldBills(database, tx);
  co_await heldBills.moveTableSession(from, to, toName);
  co_await moveOpenKots(tx, from, to, toName);
}

// Moves a whole order to a table that is neither merged nor in use. All refusals come before the
// transaction.
Task<void> shiftTable(const TableService* service, ProviderContainer* container, QString fromId, QString toId) {
  // Naming a merged table moves the order of its host.
  const QString from = service->hostOf(fromId);
  if (from == toId) co_return;
  const DiningTable destination = service->table(toId);
  if (destination.mergedInto)
    throw TableStateError((destination.name + " is merged with another table.").toStdString());
  const DiningTable source = service->table(from);
  const std::optional<QString> onRegister = registerTableId(*container);
  const LifetimeWatch containerAlive = container->watch();
  // Also makes the checks below see lines that so far exist only in the register. As in
  // mergeTables, it has to precede the hold.
  co_await service->flushRegister();
  if (!containerAlive.alive()) co_return;
  const auto registerHeld = service->holdRegister();

  // Shared ownership lets both lookups run without asking the container again in between.
  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  Task<std::optional<HeldBill>> readingSource = heldBills->sessionForTable(from);
  if (!co_await std::move(readingSource))
    throw TableStateError((source.name + " has no order to move.").toStdString());
  // Joining two orders needs their lines, discounts and records combined, which only the merge
  // does.
  Task<std::optional<HeldBill>> readingDestination = heldBills->sessionForTable(toId);
  if (co_await std::move(readingDestination))
    throw TableStateError((destination.name + " already has an order. Merge instead.").toStdString());
  if (!containerAlive.alive()) co_return;

  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // The destination's name is copied into the lambda because the stored order and its tickets take
  // it over.
  Task<void> moving = database->transaction([database, from, toId, name = destination.name](Transaction tx) {
    return writeMovedOrder(std::move(tx), database, from, toId, name);
  });
  co_await std::move(moving);
  // The order is whole on its new table; the tables' marks are only shown state.
  if (!containerAlive.alive()) co_return;
  std::shared_ptr<DiningTablesNotifier> tables = container->notifier(diningTablesProvider);
  co_await tables->setOccupied(from, false);
  if (!containerAlive.alive()) co_return;
  co_await tables->setOccupied(toId, true);
  if (!containerAlive.alive()) co_return;
  // Tables merged into the old host now belong to the new one.
  co_await tables->relinkMerged(from, toId);
  if (!containerAlive.alive()) co_return;
  if (onRegister == from) co_await service->loadRegister(toId);
}

// Clears the order and cancels its open tickets together, so the kitchen display keeps no ticket
// of a cancelled order.
Task<void> writeCancelledOrder(Transaction tx, std::shared_ptr<AppDatabase> database, QString host) {
  const HeldBillsRepository heldBills(database, tx);
  co_await heldBills.clearTableSession(host);
  co_await cancelOpenKots(tx, host);
}

// Runs as flush, hold, slip, transaction, table marks, register. The staff name is used only on
// the slip.
Task<void> cancelTable(const TableService* service, ProviderContainer* container, QString tableId,
                       std::optional<QString> staffName) {
  // Checked here, not only on screen: every way to cancel (the waiter link too) needs a manager.
  if (!container->read(canManageProvider)) throw TableStateError(kCancelNeedsManager);
  // Cancelling any table of a merged group cancels the order they share.
  const QString host = service->hostOf(tableId);
  const DiningTable hostTable = service->table(host);
  const std::optional<QString> onRegister = registerTableId(*container);
  const LifetimeWatch containerAlive = container->watch();
  co_await service->flushRegister();
  if (!containerAlive.alive()) co_return;
  const auto registerHeld = service->holdRegister();
  Task<std::optional<HeldCart>> loading = readableSession(container, host);
  const std::optional<HeldCart> session = co_await std::move(loading);
  if (!containerAlive.alive()) co_return;
  // Taken before the slip prints: once the kitchen is told, the order is cancelled even if the register ends.
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  if (container->read(kotEnabledProvider)) {
    try {
      // The slip lists what the kitchen was sent, not the current lines, since unsent items need
      // no cancelling there.
      const std::vector<CartItem> sent = sentRecordOf(session);
      // Its failure is only logged, so a slip the kitchen's queue holds stays there to print.
      const KotSlipDetails details{.staffName = staffName, .whenWaiting = WaitingJob::leftQueued};
      co_await container->read(kotPrintServiceProvider)
          ->printCart(sent, hostTable.name, QStringLiteral("KOT - CANCELLED"), details);
    } catch (...) {
      // The order is cancelled all the same; the kitchen display shows its tickets cancelled.
      AppLog::w(QStringLiteral("Cancellation slip not printed"), std::current_exception());
    }
  }
  // Runs without another look at the container, which may have ended during printing; the database
  // pointer taken earlier keeps it possible.
  Task<void> cancelling = database->transaction(
      [database, host](Transaction tx) { return writeCancelledOrder(std::move(tx), database, host); });
  co_await std::move(cancelling);
  if (!containerAlive.alive()) co_return;
  co_await container->notifier(diningTablesProvider)->setOccupied(host, false);
  if (!containerAlive.alive()) co_return;
  // With the shared order gone, the tables merged into the host become separate again.
  co_await service->releaseMerged(host);
  if (!containerAlive.alive()) co_return;
  // No table is selected afterwards, and the register's cart is emptied.
  if (onRegister == host) co_await service->loadRegister(std::nullopt);
}

}  // namespace

Task<void> TableService::merge(QString tableId, QString targetId) const {
  return mergeTables(this, &container_, std::move(tableId), std::move(targetId));
}

// Removes only the link. The order stays whole on the host, and no lines are handed back.
Task<void> TableService::unmerge(QString tableId) const {
  return container_.notifier(diningTablesProvider)->setMergedInto(std::move(tableId), std::nullopt);
}

Task<void> TableService::shift(QString fromId, QString toId) const {
  return shiftTable(this, &container_, std::move(fromId), std::move(toId));
}

Task<void> TableService::cancelOrder(QString tableId, std::optional<QString> staffName) const {
  return cancelTable(this, &container_, std::move(tableId), std::move(staffName));
}

Task<void> TableService::releaseMerged(QString hostId) const {
  return container_.notifier(diningTablesProvider)->relinkMerged(std::move(hostId), std::nullopt);
}

}  // namespace morvado
