#include "features/kitchen/data/kot_tickets.h"

#include "core/database/generated/held_bills_table.h"

#include <QTimeZone>

#include <algorithm>

namespace morvado {

namespace {

const KotTicketsTable& ticketsTable() {
  static const KotTicketsTable table;
  return table;
}

const HeldBillsTable& heldBillsTable() {
  static const HeldBillsTable table;
  return table;
}

// A ticket the kitchen may have: it goes with its table's order.
Expression stillWithTheTable(const KotTicketsTable& tickets) {
  return tickets.status.equals(kKotOpen) || tickets.status.equals(kKotUnconfirmed);
}

Task<DrawnKot> drawAndStore(Transaction tx, KotTicketsCompanion ticket, QDateTime now,
                            std::optional<SentRecordChange> sent) {
  Task<std::int64_t> numbering = nextKotNumber(tx, now);
  const std::int64_t kotNo = co_await std::move(numbering);
  ticket.kotNo = kotNo;
  ticket.status = kKotPrinting;
  ticket.createdAt = now;
  Task<std::int64_t> inserting = tx.insert(ticketsTable(), std::move(ticket));
  DrawnKot drawn{.id = co_await std::move(inserting), .kotNo = kotNo};
  if (!sent) co_return drawn;
  const HeldBillsTable& heldBills = heldBillsTable();
  Task<std::optional<HeldBill>> reading =
      tx.select(heldBills).where(heldBills.tableId.equals(sent->tableId)).limit(1).getSingleOrNull();
  const std::optional<HeldBill> session = co_await std::move(reading);
  if (!session) co_return drawn;
  drawn.sentTableId = sent->tableId;
  drawn.sentBefore = session->lastKotItemsJson;
  HeldBillsCompanion record{.lastKotItemsJson = std::optional<QString>(sent->linesJson)};
  Task<int> updating = tx.update(heldBills, std::move(record), heldBills.tableId.equals(sent->tableId));
  co_await std::move(updating);
  co_return drawn;
}

Task<void> dropAndPutBack(Transaction tx, DrawnKot drawn) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<int> deleting = tx.deleteWhere(tickets, tickets.id.equals(drawn.id));
  co_await std::move(deleting);
  if (!drawn.sentTableId) co_return;
  const HeldBillsTable& heldBills = heldBillsTable();
  HeldBillsCompanion record{.lastKotItemsJson = drawn.sentBefore};
  Task<int> updating = tx.update(heldBills, std::move(record), heldBills.tableId.equals(*drawn.sentTableId));
  co_await std::move(updating);
}

}  // namespace

Task<std::int64_t> nextKotNumber(DatabaseExecutor executor, QDateTime now) {
  const KotTicketsTable& tickets = ticketsTable();
  const QDateTime midnight(now.date(), QTime(0, 0), now.timeZone());
  Task<std::optional<KotTicket>> reading = executor.select(tickets)
                                               .where(tickets.createdAt.isBiggerOrEqual(midnight))
                                               .orderBy({tickets.kotNo.desc()})
                                               .limit(1)
                                               .getSingleOrNull();
  const std::optional<KotTicket> highest = co_await std::move(reading);
  co_return highest ? std::max<std::int64_t>(highest->kotNo, 0) + 1 : 1;
}

Task<DrawnKot> storePrintingKot(std::shared_ptr<AppDatabase> database, KotTicketsCompanion ticket, QDateTime now,
                                std::optional<SentRecordChange> sent) {
  Task<DrawnKot> storing = database->transaction(
      [ticket, now, sent](Transaction tx) { return drawAndStore(std::move(tx), ticket, now, sent); });
  co_return co_await std::move(storing);
}

Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, bool billed) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion printed{.status = billed ? kKotBilled : kKotOpen};
  Task<int> updating = database->update(
      tickets, std::move(printed),
      tickets.id.equals(ticketId) && (tickets.status.equals(kKotPrinting) || tickets.status.equals(kKotUnconfirmed)));
  co_await std::move(updating);
}

Task<void> markKotUnconfirmed(std::shared_ptr<AppDatabase> database, std::int64_t ticketId) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion unconfirmed{.status = kKotUnconfirmed};
  Task<int> updating = database->update(tickets, std::move(unconfirmed),
                                        tickets.id.equals(ticketId) && tickets.status.equals(kKotPrinting));
  co_await std::move(updating);
}

Task<void> dropUnprintedKot(std::shared_ptr<AppDatabase> database, DrawnKot drawn) {
  Task<void> dropping =
      database->transaction([drawn](Transaction tx) { return dropAndPutBack(std::move(tx), drawn); });
  co_await std::move(dropping);
}

Task<int> settleInterruptedKots(std::shared_ptr<AppDatabase> database) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion unconfirmed{.status = kKotUnconfirmed};
  Task<int> updating = database->update(tickets, std::move(unconfirmed), tickets.status.equals(kKotPrinting));
  co_return co_await std::move(updating);
}

Task<std::vector<KotTicket>> unconfirmedKots(DatabaseExecutor executor) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<std::vector<KotTicket>> reading =
      executor.select(tickets).where(tickets.status.equals(kKotUnconfirmed)).orderBy({tickets.id.asc()}).get();
  co_return co_await std::move(reading);
}

Task<std::optional<KotTicket>> kotTicketById(DatabaseExecutor executor, std::int64_t ticketId) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<std::optional<KotTicket>> reading = executor.select(tickets).where(tickets.id.equals(ticketId)).getSingleOrNull();
  co_return co_await std::move(reading);
}

Task<std::vector<KotTicket>> openTableKots(DatabaseExecutor executor) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<std::vector<KotTicket>> reading = executor.select(tickets)
                                             .where(tickets.status.equals(kKotOpen) && tickets.tableId.isNotNull())
                                             .orderBy({tickets.id.asc()})
                                             .get();
  co_return co_await std::move(reading);
}

Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId) {
  const KotTicketsTable& tickets = database->kotTickets();
  KotTicketsCompanion billed{.status = kKotBilled, .billId = std::optional<std::int64_t>(billId)};
  Task<int> updating =
      executor.update(tickets, std::move(billed), tickets.tableId.equals(tableId) && stillWithTheTable(tickets));
  co_await std::move(updating);
}

Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion moved{.tableId = std::optional(toTableId), .tableLabel = std::optional(toTableLabel)};
  Task<int> updating =
      executor.update(tickets, std::move(moved), tickets.tableId.equals(fromTableId) && stillWithTheTable(tickets));
  co_await std::move(updating);
}

Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion cancelled{.status = kKotCancelled};
  Task<int> updating =
      executor.update(tickets, std::move(cancelled), tickets.tableId.equals(tableId) && stillWithTheTable(tickets));
  co_await std::move(updating);
}

}  // namespace morvado
