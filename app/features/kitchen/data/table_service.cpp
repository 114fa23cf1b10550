#include "features/kitchen/data/table_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kot_delta.h"
#include "features/kitchen/data/kot_print_service.h"
#include "features/kitchen/data/kot_tickets.h"

#include <QStringList>

namespace morvado {

namespace {

Task<std::int64_t> printAndRecord(ProviderContainer* container, std::shared_ptr<KitchenTurns> turns,
                                  std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                  std::optional<QString> staffName, KotTicketOptions options) {
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  Task<std::int64_t> numbering = nextKotNumber(database, container->read(clockProvider)->now());
  const std::int64_t kotNo = co_await std::move(numbering);
  const std::vector<CartItem>& printed = options.printLines ? *options.printLines : lines;
  co_await container->read(kotPrintServiceProvider)
      ->printCart(printed, options.tableLabel, options.title,
                  {.orderType = orderType, .isAddOn = options.isAddOn, .staffName = staffName, .kotNumber = kotNo});
  // A cancellation keeps its negative lines; otherwise what the slip showed.
  const bool cancellation = !lines.empty() && lines.front().quantity < 0;
  KotTicketsCompanion row = KotTicketsCompanion::insert(kotNo, HeldCartCodec::encode(cancellation ? lines : printed),
                                                        {.tableId = options.tableId,
                                                         .tableLabel = options.tableLabel,
                                                         .isAddOn = options.isAddOn,
                                                         .staffName = staffName});
  if (options.billId) {
    row.status = QStringLiteral("billed");
    row.billId = options.billId;
  }
  Task<std::int64_t> inserting = database->insert(database->kotTickets(), std::move(row));
  co_await std::move(inserting);
  co_return kotNo;
}

// The table's changes since its last KOT; see TableService::sendKot.
Task<std::optional<std::int64_t>> sendChanges(const TableService* service, ProviderContainer* container,
                                              std::shared_ptr<KitchenTurns> turns, QString tableId,
                                              std::optional<QString> staffName) {
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  const QString host = service->hostOf(tableId);
  co_await service->flushRegister();
  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  Task<std::optional<HeldCart>> loading = heldBills->loadTableSession(host);
  const std::optional<HeldCart> session = co_await std::move(loading);
  if (!session) co_return std::nullopt;
  if (!session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
  const std::optional<QString>& sentJson = session->row().lastKotItemsJson;
  const std::vector<CartItem> sent = sentJson ? HeldCartCodec::decode(*sentJson) : std::vector<CartItem>{};
  const std::vector<CartItem>& current = session->lines();
  const std::vector<CartItem> added = kotDelta(sent, current);
  const std::vector<CartItem> removed = kotDelta(current, sent);
  if (added.empty() && removed.empty()) co_return std::nullopt;

  const QString label = service->labelFor(host);
  const std::optional<OrderType> orderType = orderTypeFromStorage(session->row().orderType);
  std::optional<std::int64_t> last;
  if (!removed.empty()) {
    std::vector<CartItem> negated;
    for (const CartItem& line : removed) negated.push_back(line.copyWith({.quantity = -line.quantity}));
    last = co_await service->printKot(
        std::move(negated), orderType, staffName,
        {.printLines = removed, .tableId = host, .tableLabel = label, .title = QStringLiteral("KOT - CANCELLED")});
  }
  if (!added.empty()) {
    last = co_await service->printKot(added, orderType, staffName,
                                      {.isAddOn = !sent.empty(), .tableId = host, .tableLabel = label});
  }
  co_await heldBills->setLastKot(host, current);
  co_return last;
}

}  // namespace

QString TableService::hostOf(const QString& tableId) const {
  for (const DiningTable& table : container_.read(diningTablesProvider)) {
    if (table.id == tableId) return table.mergedInto.value_or(tableId);
  }
  return tableId;
}

QString TableService::labelFor(const QString& hostId) const {
  QStringList names{table(hostId).name};
  for (const DiningTable& guest : container_.read(diningTablesProvider)) {
    if (guest.mergedInto == hostId) names << guest.name;
  }
  return names.join(QStringLiteral(" + "));
}

DiningTable TableService::table(const QString& tableId) const {
  for (const DiningTable& table : container_.read(diningTablesProvider)) {
    if (table.id == tableId) return table;
  }
  throw TableStateError("Table not found");
}

Task<std::optional<std::int64_t>> TableService::sendKot(QString tableId, std::optional<QString> staffName) const {
  return sendChanges(this, &container_, sendTurns_, std::move(tableId), std::move(staffName));
}

Task<std::int64_t> TableService::printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                          std::optional<QString> staffName, KotTicketOptions options) const {
  return printAndRecord(&container_, kotTurns_, std::move(lines), orderType, std::move(staffName), std::move(options));
}

}  // namespace morvado
