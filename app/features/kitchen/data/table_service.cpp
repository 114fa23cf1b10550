/*
 * Sends a table's changes to the kitchen and keeps the stored tickets in step with what the
 * printer reported. sendKot compares the stored session with the record of what was last sent and
 * passes the differences to printKot, which stores a ticket, prints it and then records the
 * outcome. Two queues order the work: sendTurns_ covers a whole comparison and its slips,
 * kotTurns_ a single numbered ticket. A send takes its send turn first and the ticket turn inside
 * it, and code that needs both must keep that order. The container can go away during a wait, so
 * the longer coroutines check it before using it again.
 */
#include "features/kitchen/data/table_service.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/providers/container_gone.h"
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

namespace morvado {

namespace {

// Stores the ticket as printing, prints it, then settles its status from what the printer did. The
// ticket exists before the slip goes out, so a run that ends in between leaves a trace for
// reviewTickets to find.
Task<std::int64_t> printAndRecordKot(ProviderContainer* container, std::shared_ptr<KitchenTurns> turns,
                                     std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                     std::optional<QString> staffName, KotTicketOptions options) {
  // Taken before the first wait, because afterwards the container pointer may no longer be valid
  // to ask.
  const LifetimeWatch containerAlive = container->watch();
  // One ticket at a time: slips come out in number order and a failed one leaves no gap.
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  if (!containerAlive.alive()) throw ContainerGone();
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // For two teas cancelled, lines holds quantity -2 and printLines 2: the slip shows 2, while the
  // stored ticket keeps -2, which is how isCancellation recognises it later. The first line's sign
  // speaks for the whole ticket, so additions and removals must not share one.
  const std::vector<CartItem> printed = options.printLines ? *options.printLines : lines;
  // A cancellation keeps its negative lines; otherwise what the slip shows.
  const bool cancellation = !lines.empty() && lines.front().quantity < 0;
  KotTicketsCompanion ticket = KotTicketsCompanion::insert(0, HeldCartCodec::encode(cancellation ? lines : printed),
                                                           {.tableId = options.tableId,
                                                            .tableLabel = options.tableLabel,
                                                            .isAddOn = options.isAddOn,
                                                            .staffName = staffName,
                                                            .billId = options.billId});
  std::optional<SentRecordChange> sent;
  // The new sent record is stored along with the ticket, and only for a table; without a table id
  // there is no session to hold it.
  if (options.sentRecordAfter && options.tableId) {
    sent = SentRecordChange{.tableId = *options.tableId, .linesJson = HeldCartCodec::encode(*options.sentRecordAfter)};
  }
  Task<DrawnKot> storing =
      storePrintingKot(database, std::move(ticket), container->read(clockProvider)->now(), std::move(sent));
  const DrawnKot drawn = co_await std::move(storing);
  if (!containerAlive.alive()) {
    // Nothing went to the kitchen: the ticket goes again and the table's record is as it was.
    co_await recordKotSend(database, drawn, KotSendOutcome::failed);
    throw ContainerGone();
  }

  const KotSlipDetails slip{
      .orderType = orderType, .isAddOn = options.isAddOn, .staffName = staffName, .kotNumber = drawn.kotNo};
  // Failures are kept and handled after the try block, since C++ does not allow co_await inside a
  // catch handler.
  std::exception_ptr failure;
  std::optional<std::string> notConfirmed;
  try {
    co_await container->read(kotPrintServiceProvider)->printCart(printed, options.tableLabel, options.title, slip);
  } catch (const PrintNotConfirmed& unsure) {
    notConfirmed = unsure.what();
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    co_await recordKotSend(database, drawn, KotSendOutcome::printed);
    co_return drawn.kotNo;
  }
  // The status the ticket ended up with, which need not follow from the outcome passed in: a
  // failed print can also come back as unconfirmed. That is why the test below looks at this value
  // and not at notConfirmed.
  std::optional<QString> after;
  try {
    Task<std::optional<QString>> recording =
        recordKotSend(database, drawn, notConfirmed ? KotSendOutcome::notConfirmed : KotSendOutcome::failed);
    after = co_await std::move(recording);
  } catch (...) {
    // Left as printing, it is shown as unconfirmed at the next start.
    AppLog::w(QStringLiteral("The outcome of a KOT that did not print could not be stored"), std::current_exception());
    // Any value other than unconfirmed makes the caller get the print failure itself, not the
    // storage error.
    after = kKotPrinting;
  }
  // It may be in the kitchen: it keeps its number, and Retry or Mark as sent settles it.
  if (after == kKotUnconfirmed) {
    // A plain failure that ended as unconfirmed has no printer reason, so its own error text is
    // used.
    const std::string reason = notConfirmed ? *notConfirmed : errorText(failure).toStdString();
    throw KotNotConfirmed(reason, drawn.id, drawn.kotNo);
  }
  std::rethrow_exception(failure);
}

// Turns removed quantities into the stored form of a cancellation: a line of 2 becomes -2, its
// other fields unchanged.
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
  const LifetimeWatch containerAlive = container->watch();
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  if (!containerAlive.alive()) throw ContainerGone();
  // Looked up once the turn has come, so a merge made during the wait counts.
  const QString host = service->hostOf(tableId);
  // The register's cart may be ahead of the stored session. Read without this write, the session
  // would lack the newest changes and they would not be sent.
  co_await service->flushRegister();
  if (!containerAlive.alive()) throw ContainerGone();
  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  Task<std::optional<HeldCart>> loading = heldBills->loadTableSession(host);
  const std::optional<HeldCart> session = co_await std::move(loading);
  if (!session) co_return std::nullopt;
  // An unreadable order must not pass for an empty one, or everything sent so far would be
  // cancelled in the kitchen.
  if (!session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
  if (!containerAlive.alive()) throw ContainerGone();
  const std::optional<QString>& sentJson = session->row().lastKotItemsJson;
  // No record means nothing was sent, so every current line counts as added.
  const std::vector<CartItem> sent = sentJson ? HeldCartCodec::decode(*sentJson) : std::vector<CartItem>{};
  const std::vector<CartItem> current = session->lines();
  // The same comparison in both directions. With 3 teas sent and 2 teas and 1 coffee now, added is
  // 1 coffee and removed is 1 tea. The cancellation then records current less added, 2 teas, and
  // the addition records the full current order.
  const std::vector<CartItem> added = kotDelta(sent, current);
  const std::vector<CartItem> removed = kotDelta(current, sent);
  if (added.empty() && removed.empty()) co_return std::nullopt;

  const QString label = service->labelFor(host);
  const std::optional<OrderType> orderType = orderTypeFromStorage(session->row().orderType);
  std::optional<std::int64_t> last;
  if (!removed.empty()) {
    // The kitchen then has what it was sent less the removals, so a failed addition
    // below never prints this cancellation again.
    last = co_await service->printKot(withQuantitiesNegated(removed), orderType, staffName,
                                      {.printLines = removed,
                                       .tableId = host,
                                       .tableLabel = label,
                                       .title = QStringLiteral("KOT - CANCELLED"),
                                       .sentRecordAfter = added.empty() ? current : kotDelta(added, current)});
  }
  // The additions stay in the table's record as not sent, for the next send.
  if (!added.empty() && !containerAlive.alive()) throw ContainerGone();
  if (!added.empty()) {
    // It counts as an add-on only if the kitchen had something before this send. Its number
    // replaces that of a cancellation printed just above, so the caller gets the last one used.
    last = co_await service->printKot(
        added, orderType, staffName,
        {.isAddOn = !sent.empty(), .tableId = host, .tableLabel = label, .sentRecordAfter = current});
  }
  co_return last;
}

// The ticket's lines as its slip shows them: a cancellation's quantities without their sign.
std::vector<CartItem> slipLinesOf(const KotTicket& ticket) {
  std::vector<CartItem> lines = HeldCartCodec::decode(ticket.itemsJson);
  for (CartItem& line : lines) {
    if (line.quantity < 0) line = line.copyWith({.quantity = -line.quantity});
  }
  return lines;
}

// A ticket without lines is not a cancellation.
bool isCancellation(const KotTicket& ticket) {
  const std::vector<CartItem> lines = HeldCartCodec::decode(ticket.itemsJson);
  return !lines.empty() && lines.front().quantity < 0;
}

// Takes no turn and writes nothing, as the number exists already and the ticket's status does not
// change. The staff name given now goes before the one stored on the ticket.
Task<void> reprintTicket(ProviderContainer* container, KotTicket ticket, std::optional<QString> staffName) {
  const QString title =
      isCancellation(ticket) ? QStringLiteral("KOT - CANCELLED (REPRINT)") : QStringLiteral("KOT - REPRINT");
  const KotSlipDetails slip{.staffName = staffName ? staffName : ticket.staffName, .kotNumber = ticket.kotNo};
  co_await container->read(kotPrintServiceProvider)->printCart(slipLinesOf(ticket), ticket.tableLabel, title, slip);
}

// Shares the queue of new tickets and reads the status only when its turn comes. Of two quick
// presses, the second finds the ticket already marked as printed by the first and returns false
// without a second slip.
Task<bool> retryTicket(ProviderContainer* container, std::shared_ptr<KitchenTurns> turns, std::int64_t ticketId,
                       std::optional<QString> staffName) {
  const LifetimeWatch containerAlive = container->watch();
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  if (!containerAlive.alive()) throw ContainerGone();
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  Task<std::optional<KotTicket>> reading = kotTicketById(*database, ticketId);
  const std::optional<KotTicket> ticket = co_await std::move(reading);
  if (!ticket || ticket->status != kKotUnconfirmed) co_return false;
  // Unprinted, it stays unconfirmed.
  if (!containerAlive.alive()) throw ContainerGone();
  // The slip as it first went out: its title, its number.
  const std::optional<QString> title = isCancellation(*ticket) ? std::optional(QStringLiteral("KOT - CANCELLED"))
                                                               : std::nullopt;
  const KotSlipDetails slip{.isAddOn = ticket->isAddOn,
                            .staffName = staffName ? staffName : ticket->staffName,
                            .kotNumber = ticket->kotNo};
  // Whichever error printing throws, markKotPrinted is not reached. An unconfirmed print is
  // rethrown with the ticket's id and number so that the caller can offer the same choice again;
  // other errors pass through as they are.
  try {
    co_await container->read(kotPrintServiceProvider)->printCart(slipLinesOf(*ticket), ticket->tableLabel, title, slip);
  } catch (const PrintNotConfirmed& unsure) {
    throw KotNotConfirmed(unsure.what(), ticket->id, ticket->kotNo);
  }
  co_await markKotPrinted(database, ticket->id);
  co_return true;
}

Task<void> markTicketSent(std::shared_ptr<AppDatabase> database, std::int64_t ticketId) {
  Task<std::optional<KotTicket>> reading = kotTicketById(*database, ticketId);
  const std::optional<KotTicket> ticket = co_await std::move(reading);
  // A ticket that is gone or has another status is left as it is, so marking twice does no harm.
  if (ticket && ticket->status == kKotUnconfirmed) co_await markKotPrinted(database, ticketId);
}

Task<std::vector<KotTicket>> reviewTickets(ProviderContainer* container, std::shared_ptr<KitchenTurns> turns) {
  const LifetimeWatch containerAlive = container->watch();
  // Holding the turn, no ticket of this run is being printed: every one left printing is from a run that ended.
  const NumberTurn turn = co_await KitchenTurns::next(std::move(turns));
  if (!containerAlive.alive()) throw ContainerGone();
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // Settled before the list is read, so tickets that become unconfirmed here are already in the
  // result.
  co_await settleInterruptedKots(database);
  Task<std::vector<KotTicket>> reading = unconfirmedKots(*database);
  co_return co_await std::move(reading);
}

}  // namespace

std::optional<QString> registerTableId(ProviderContainer& container) {
  // Reading the register's cart here would open a register; only one opened in this run bills a table.
  if (!container.exists(billingControllerProvider)) return std::nullopt;
  return container.read(selectedBillingTableIdProvider);
}

QString TableService::hostOf(const QString& tableId) const {
  for (const DiningTable& table : container_.read(diningTablesProvider)) {
    // Follows a single merge step and does not check that the host is in the list; labelFor throws
    // a TableStateError for a host that is not.
    if (table.id == tableId) return table.mergedInto.value_or(tableId);
  }
  return tableId;
}

QString TableService::labelFor(const QString& hostId) const {
  return mergedTablesLabel(hostId, table(hostId).name, container_.read(diningTablesProvider));
}

DiningTable TableService::table(const QString& tableId) const {
  for (const DiningTable& table : container_.read(diningTablesProvider)) {
    if (table.id == tableId) return table;
  }
  throw TableStateError("Table not found");
}

Task<std::optional<std::int64_t>> TableService::sendKot(QString tableId, std::optional<QString> staffName) const {
  // The coroutine keeps pointers to this service and its container, so both must outlive the send.
  // The queue is shared and stays alive with the coroutine.
  return sendTableChanges(this, &container_, sendTurns_, std::move(tableId), std::move(staffName));
}

// The holder can still call printKot, which waits on the other queue. Awaiting sendKot while
// holding this turn would wait for itself.
Task<NumberTurn> TableService::holdKotSends() const { return KitchenTurns::next(sendTurns_); }

Task<std::int64_t> TableService::printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                          std::optional<QString> staffName, KotTicketOptions options) const {
  // Uses kotTurns_ because sendKot still holds its sendTurns_ turn while it awaits this; with one
  // queue for both, a send would block on its own turn.
  return printAndRecordKot(&container_, kotTurns_, std::move(lines), orderType, std::move(staffName),
                           std::move(options));
}

Task<void> TableService::reprintKot(KotTicket ticket, std::optional<QString> staffName) const {
  return reprintTicket(&container_, std::move(ticket), std::move(staffName));
}

Task<bool> TableService::retryKot(std::int64_t ticketId, std::optional<QString> staffName) const {
  return retryTicket(&container_, kotTurns_, ticketId, std::move(staffName));
}

Task<void> TableService::markKotSent(std::int64_t ticketId) const {
  return markTicketSent(container_.read(appDatabaseProvider), ticketId);
}

Task<std::vector<KotTicket>> TableService::reviewUnconfirmedKots() const {
  // Must be the queue printKot uses, otherwise a ticket being printed right now would be taken for
  // one left over from an earlier run.
  return reviewTickets(&container_, kotTurns_);
}

// The queues belong to the service object, so callers line up only if they share this instance; a
// TableService made separately would number and send alongside it.
const Provider<std::shared_ptr<TableService>> tableServiceProvider{
    "tableServiceProvider", [](Ref& ref) { return std::make_shared<TableService>(ref.container()); }};

}  // namespace morvado
