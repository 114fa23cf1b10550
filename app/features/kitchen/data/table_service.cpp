#include "features/kitchen/data/table_service.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kot_delta.h"
#include "features/kitchen/data/kot_print_service.h"
#include "features/kitchen/data/kot_tickets.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"

#include <QStringList>

namespace morvado {

namespace {

Task<std::int64_t> printAndRecordKot(ProviderContainer* container, std::shared_ptr<KitchenTurns> turns,
                                     std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                     std::optional<QString> staffName, KotTicketOptions options) {
  // One ticket at a time: slips come out in number order and a failed one leaves no gap.
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  const std::vector<CartItem> printed = options.printLines ? *options.printLines : lines;
  // A cancellation keeps its negative lines; otherwise what the slip shows.
  const bool cancellation = !lines.empty() && lines.front().quantity < 0;
  KotTicketsCompanion ticket = KotTicketsCompanion::insert(0, HeldCartCodec::encode(cancellation ? lines : printed),
                                                           {.tableId = options.tableId,
                                                            .tableLabel = options.tableLabel,
                                                            .isAddOn = options.isAddOn,
                                                            .staffName = staffName,
                                                            .billId = options.billId});
  Task<DrawnKot> storing = storePrintingKot(database, std::move(ticket), container->read(clockProvider)->now());
  const DrawnKot drawn = co_await std::move(storing);

  const KotSlipDetails slip{
      .orderType = orderType, .isAddOn = options.isAddOn, .staffName = staffName, .kotNumber = drawn.kotNo};
  std::exception_ptr failure;
  try {
    co_await container->read(kotPrintServiceProvider)->printCart(printed, options.tableLabel, options.title, slip);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      co_await dropUnprintedKot(database, drawn.id);
    } catch (...) {
      // Left as printing, it shows nowhere; only its number stays used.
      AppLog::w(QStringLiteral("A KOT that did not print could not be removed"), std::current_exception());
    }
    std::rethrow_exception(failure);
  }
  co_await markKotPrinted(database, drawn.id, options.billId.has_value());
  co_return drawn.kotNo;
}

std::vector<CartItem> withQuantitiesNegated(const std::vector<CartItem>& lines) {
  std::vector<CartItem> negated;
  negated.reserve(lines.size());
  for (const CartItem& line : lines) negated.push_back(line.copyWith({.quantity = -line.quantity}));
  return negated;
}

// The table's changes since its last KOT; see TableService::sendKot.
Task<std::optional<std::int64_t>> sendTableChanges(const TableService* service, ProviderContainer* container,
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
  const std::vector<CartItem> current = session->lines();
  const std::vector<CartItem> added = kotDelta(sent, current);
  const std::vector<CartItem> removed = kotDelta(current, sent);
  if (added.empty() && removed.empty()) co_return std::nullopt;

  const QString label = service->labelFor(host);
  const std::optional<OrderType> orderType = orderTypeFromStorage(session->row().orderType);
  std::optional<std::int64_t> last;
  if (!removed.empty()) {
    last = co_await service->printKot(
        withQuantitiesNegated(removed), orderType, staffName,
        {.printLines = removed, .tableId = host, .tableLabel = label, .title = QStringLiteral("KOT - CANCELLED")});
    // The kitchen now has what it was sent less the removals, so a failed addition
    // below never prints this cancellation again.
    if (!added.empty()) co_await heldBills->setLastKot(host, kotDelta(added, current));
  }
  if (!added.empty()) {
    last = co_await service->printKot(added, orderType, staffName,
                                      {.isAddOn = !sent.empty(), .tableId = host, .tableLabel = label});
  }
  co_await heldBills->setLastKot(host, current);
  co_return last;
}

Task<void> reprintTicket(ProviderContainer* container, KotTicket ticket, std::optional<QString> staffName) {
  std::vector<CartItem> lines = HeldCartCodec::decode(ticket.itemsJson);
  const bool cancellation = !lines.empty() && lines.front().quantity < 0;
  for (CartItem& line : lines) {
    if (line.quantity < 0) line = line.copyWith({.quantity = -line.quantity});
  }
  const QString title = cancellation ? QStringLiteral("KOT - CANCELLED (REPRINT)") : QStringLiteral("KOT - REPRINT");
  const KotSlipDetails slip{.staffName = staffName ? staffName : ticket.staffName, .kotNumber = ticket.kotNo};
  co_await container->read(kotPrintServiceProvider)->printCart(std::move(lines), ticket.tableLabel, title, slip);
}

}  // namespace

std::optional<QString> registerTableId(ProviderContainer& container) {
  // Reading the register's cart here would open a register; only one opened in this run bills a table.
  if (!container.exists(billingControllerProvider)) return std::nullopt;
  return container.read(selectedBillingTableIdProvider);
}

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
  return sendTableChanges(this, &container_, sendTurns_, std::move(tableId), std::move(staffName));
}

Task<std::int64_t> TableService::printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                          std::optional<QString> staffName, KotTicketOptions options) const {
  return printAndRecordKot(&container_, kotTurns_, std::move(lines), orderType, std::move(staffName),
                           std::move(options));
}

Task<void> TableService::reprintKot(KotTicket ticket, std::optional<QString> staffName) const {
  return reprintTicket(&container_, std::move(ticket), std::move(staffName));
}

const Provider<std::shared_ptr<TableService>> tableServiceProvider{
    "tableServiceProvider", [](Ref& ref) { return std::make_shared<TableService>(ref.container()); }};

}  // namespace morvado
