/*
 * Moves kitchen tickets through their statuses with database updates and transactions. A send
 * begins with storePrintingKot, whose DrawnKot the caller keeps and hands back to recordKotSend
 * with the outcome; between the two, the bill, move and cancel updates may change the same row.
 * That is why the outcome is judged against the row as it is read again, not as it was stored. The
 * table functions take an executor, so they can run inside a caller's transaction.
 */
#include "features/kitchen/data/kot_tickets.h"

#include "core/database/generated/held_bills_table.h"

#include <QTimeZone>

#include <algorithm>

namespace morvado {

namespace {

// Lives as long as the program, so a coroutine may hold the reference across a co_await.
const KotTicketsTable& ticketsTable() {
  static const KotTicketsTable table;
  return table;
}

const HeldBillsTable& heldBillsTable() {
  static const HeldBillsTable table;
  return table;
}

// A ticket the kitchen may have, not billed yet: it goes with its table's order.
Expression stillWithTheTable(const KotTicketsTable& tickets) {
  return tickets.status.isIn(std::vector<QString>{kKotOpen, kKotPrinting, kKotUnconfirmed}) && tickets.billId.isNull();
}

// The two statuses that keep their name when a bill takes the ticket.
Expression printingOrUnconfirmed(const KotTicketsTable& tickets) {
  return tickets.status.equals(kKotPrinting) || tickets.status.equals(kKotUnconfirmed);
}

// Runs inside one transaction: number, ticket row, then the table's sent record. If a step throws,
// the transaction is what keeps a number from staying without its record. The returned DrawnKot
// holds all that is needed to undo the send later.
Task<DrawnKot> drawAndStore(Transaction tx, KotTicketsCompanion ticket, QDateTime now,
                            std::optional<SentRecordChange> sent) {
  Task<std::int64_t> numbering = nextKotNumber(tx, now);
  const std::int64_t kotNo = co_await std::move(numbering);
  ticket.kotNo = kotNo;
  ticket.status = kKotPrinting;
  ticket.createdAt = now;
  // Read before the ticket is moved into the insert. A ticket printed with its bill has the id
  // already, and dropIfUntouched compares against it later.
  const std::optional<std::int64_t> billId = ticket.billId.present() ? ticket.billId.value() : std::nullopt;
  Task<std::int64_t> inserting = tx.insert(ticketsTable(), std::move(ticket));
  DrawnKot drawn{.id = co_await std::move(inserting), .kotNo = kotNo, .billId = billId};
  if (!sent) co_return drawn;
  const HeldBillsTable& heldBills = heldBillsTable();
  Task<std::optional<HeldBill>> reading =
      tx.select(heldBills).where(heldBills.tableId.equals(sent->tableId)).limit(1).getSingleOrNull();
  const std::optional<HeldBill> session = co_await std::move(reading);
  // A table without a held order has no record to move. The ticket stays stored, and the empty
  // sessionId tells dropIfUntouched that there is nothing to put back.
  if (!session) co_return drawn;
  drawn.sessionId = session->id;
  // The old value is kept before the update below overwrites it; it is the only copy a failed send
  // can restore.
  drawn.sentBefore = session->lastKotItemsJson;
  drawn.sentAfter = sent->linesJson;
  HeldBillsCompanion record{.lastKotItemsJson = std::optional<QString>(sent->linesJson)};
  Task<int> updating = tx.update(heldBills, std::move(record), heldBills.id.equals(session->id));
  co_await std::move(updating);
  co_return drawn;
}

Task<void> setStatus(Transaction tx, std::int64_t ticketId, QString status) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion changed{.status = std::move(status)};
  Task<int> updating = tx.update(tickets, std::move(changed), tickets.id.equals(ticketId));
  co_await std::move(updating);
}

// Deleted with the sent record put back, but only while nothing took the
// ticket on: no bill or cancel came, and its session still holds what the
// send wrote (a merge or a new order of the table would lose its record).
Task<bool> dropIfUntouched(Transaction tx, DrawnKot drawn, KotTicket ticket) {
  // A bill that joined since the send began now counts this ticket, so it must stay. A ticket
  // stored with bill 7 and still on bill 7 passes.
  if (ticket.billId != drawn.billId) co_return false;
  const HeldBillsTable& heldBills = heldBillsTable();
  if (drawn.sessionId) {
    Task<std::optional<HeldBill>> reading =
        tx.select(heldBills).where(heldBills.id.equals(*drawn.sessionId)).getSingleOrNull();
    const std::optional<HeldBill> session = co_await std::move(reading);
    // A missing session or a changed record stops the deletion before anything is written, so the
    // caller can still keep the ticket as unconfirmed.
    if (!session || session->lastKotItemsJson != std::optional(drawn.sentAfter)) co_return false;
    HeldBillsCompanion record{.lastKotItemsJson = drawn.sentBefore};
    Task<int> updating = tx.update(heldBills, std::move(record), heldBills.id.equals(*drawn.sessionId));
    co_await std::move(updating);
  }
  const KotTicketsTable& tickets = ticketsTable();
  Task<int> deleting = tx.deleteWhere(tickets, tickets.id.equals(drawn.id));
  co_await std::move(deleting);
  co_return true;
}

// Reads the ticket again in this transaction and settles it by its present state. The result is
// the status left on the row, or none when the row is gone, whether it was deleted now or earlier.
Task<std::optional<QString>> recordOutcome(Transaction tx, DrawnKot drawn, KotSendOutcome outcome) {
  Task<std::optional<KotTicket>> reading = kotTicketById(tx, drawn.id);
  const std::optional<KotTicket> ticket = co_await std::move(reading);
  if (!ticket) co_return std::nullopt;
  // Cancelled with its order, or marked sent by a person meanwhile: that stands.
  if (ticket->status != kKotPrinting) co_return ticket->status;
  // The status for an unconfirmed send, and also for a failed one whose ticket could not be
  // dropped.
  QString status = kKotUnconfirmed;
  if (outcome == KotSendOutcome::printed) {
    // The bill id comes from the row just read, so a bill made while the slip was printing turns
    // the ticket billed, not open.
    status = ticket->billId ? kKotBilled : kKotOpen;
  } else if (outcome == KotSendOutcome::failed) {
    Task<bool> dropping = dropIfUntouched(tx, drawn, *ticket);
    if (co_await std::move(dropping)) co_return std::nullopt;
  }
  co_await setStatus(tx, drawn.id, status);
  co_return status;
}

Task<void> markPrinted(Transaction tx, std::int64_t ticketId) {
  Task<std::optional<KotTicket>> reading = kotTicketById(tx, ticketId);
  const std::optional<KotTicket> ticket = co_await std::move(reading);
  // A ticket already open, billed or cancelled is left as it is, so marking twice does no harm and
  // a cancelled ticket is not revived.
  if (!ticket || (ticket->status != kKotPrinting && ticket->status != kKotUnconfirmed)) co_return;
  co_await setStatus(tx, ticketId, ticket->billId ? kKotBilled : kKotOpen);
}

}  // namespace

// Counts from the highest number, not from how many tickets there are, so gaps are not filled:
// with 11 and 13 stored the next is 14. When the highest, 13, is deleted after a failed send, 13
// is drawn again. A negative highest number counts as 0 and gives 1. To keep the number unique,
// call it in the transaction that stores the ticket.
Task<std::int64_t> nextKotNumber(DatabaseExecutor executor, QDateTime now) {
  const KotTicketsTable& tickets = ticketsTable();
  // Built in the time zone of `now`, so the day changes at the shop's midnight and not at that of
  // UTC.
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
  // The values are captured by copy and passed on by value, so the coroutine works on its own
  // copies.
  Task<DrawnKot> storing = database->transaction(
      [ticket, now, sent](Transaction tx) { return drawAndStore(std::move(tx), ticket, now, sent); });
  co_return co_await std::move(storing);
}

Task<std::optional<QString>> recordKotSend(std::shared_ptr<AppDatabase> database, DrawnKot drawn,
                                           KotSendOutcome outcome) {
  Task<std::optional<QString>> recording = database->transaction(
      [drawn, outcome](Transaction tx) { return recordOutcome(std::move(tx), drawn, outcome); });
  co_return co_await std::move(recording);
}

Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId) {
  Task<void> marking = database->transaction([ticketId](Transaction tx) { return markPrinted(std::move(tx), ticketId); });
  co_await std::move(marking);
}

// The status is tested in the update itself, so a ticket that was settled or cancelled a moment
// before is not set back.
Task<void> markKotUnconfirmed(std::shared_ptr<AppDatabase> database, std::int64_t ticketId) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion unconfirmed{.status = kKotUnconfirmed};
  Task<int> updating = database->update(tickets, std::move(unconfirmed),
                                        tickets.id.equals(ticketId) && tickets.status.equals(kKotPrinting));
  co_await std::move(updating);
}

// Matches each printing ticket without knowing whether its send is still running, so it belongs
// before the first send of a run. Called during a send, it would turn that ticket unconfirmed, and
// recordOutcome would then leave it so even after a good print.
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

// Covers the open tickets of all tables at once; tickets without a table, such as counter orders,
// are left out.
Task<std::vector<KotTicket>> openTableKots(DatabaseExecutor executor) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<std::vector<KotTicket>> reading = executor.select(tickets)
                                             .where(tickets.status.equals(kKotOpen) && tickets.tableId.isNotNull())
                                             .orderBy({tickets.id.asc()})
                                             .get();
  co_return co_await std::move(reading);
}

// Two updates, as open tickets change status and the others only gain the bill id. Both ask for an
// empty bill id, so a ticket of an earlier bill is not taken over. The statuses they match do not
// overlap, so a ticket billed by the first is not touched by the second.
Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId) {
  const KotTicketsTable& tickets = database->kotTickets();
  const Expression ofTheTable = tickets.tableId.equals(tableId) && stillWithTheTable(tickets);
  KotTicketsCompanion billed{.status = kKotBilled, .billId = std::optional<std::int64_t>(billId)};
  Task<int> billing = executor.update(tickets, std::move(billed), ofTheTable && tickets.status.equals(kKotOpen));
  co_await std::move(billing);
  // Still on its way or not confirmed: it keeps telling so, now as part of the bill.
  KotTicketsCompanion withTheBill{.billId = std::optional<std::int64_t>(billId)};
  Task<int> joining = executor.update(tickets, std::move(withTheBill), ofTheTable && printingOrUnconfirmed(tickets));
  co_await std::move(joining);
}

// The label is stored on the ticket beside the table id, so both change together; billed and
// cancelled tickets stay with the old table.
Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion moved{.tableId = std::optional(toTableId), .tableLabel = std::optional(toTableLabel)};
  Task<int> updating =
      executor.update(tickets, std::move(moved), tickets.tableId.equals(fromTableId) && stillWithTheTable(tickets));
  co_await std::move(updating);
}

// Includes tickets still printing: recordOutcome then finds the cancelled status and leaves it,
// whatever the printer reported.
Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion cancelled{.status = kKotCancelled};
  Task<int> updating =
      executor.update(tickets, std::move(cancelled), tickets.tableId.equals(tableId) && stillWithTheTable(tickets));
  co_await std::move(updating);
}

}  // namespace morvado
