#include "features/kitchen/data/kot_tickets.h"

#include <QTimeZone>

#include <algorithm>

namespace morvado {

namespace {

const KotTicketsTable& ticketsTable() {
  static const KotTicketsTable table;
  return table;
}

Task<DrawnKot> drawAndStore(Transaction tx, KotTicketsCompanion ticket, QDateTime now) {
  Task<std::int64_t> numbering = nextKotNumber(tx, now);
  const std::int64_t kotNo = co_await std::move(numbering);
  ticket.kotNo = kotNo;
  ticket.status = kKotPrinting;
  ticket.createdAt = now;
  Task<std::int64_t> inserting = tx.insert(ticketsTable(), std::move(ticket));
  const std::int64_t id = co_await std::move(inserting);
  co_return DrawnKot{.id = id, .kotNo = kotNo};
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

Task<DrawnKot> storePrintingKot(std::shared_ptr<AppDatabase> database, KotTicketsCompanion ticket, QDateTime now) {
  Task<DrawnKot> storing = database->transaction(
      [ticket, now](Transaction tx) { return drawAndStore(std::move(tx), ticket, now); });
  co_return co_await std::move(storing);
}

Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, bool billed) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion printed{.status = billed ? kKotBilled : kKotOpen};
  Task<int> updating = database->update(tickets, std::move(printed),
                                        tickets.id.equals(ticketId) && tickets.status.equals(kKotPrinting));
  co_await std::move(updating);
}

Task<void> dropUnprintedKot(std::shared_ptr<AppDatabase> database, std::int64_t ticketId) {
  const KotTicketsTable& tickets = ticketsTable();
  Task<int> deleting = database->deleteWhere(tickets, tickets.id.equals(ticketId));
  co_await std::move(deleting);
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
      executor.update(tickets, std::move(billed), tickets.tableId.equals(tableId) && tickets.status.equals(kKotOpen));
  co_await std::move(updating);
}

Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion moved{.tableId = std::optional(toTableId), .tableLabel = std::optional(toTableLabel)};
  Task<int> updating = executor.update(tickets, std::move(moved),
                                       tickets.tableId.equals(fromTableId) && tickets.status.equals(kKotOpen));
  co_await std::move(updating);
}

Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId) {
  const KotTicketsTable& tickets = ticketsTable();
  KotTicketsCompanion cancelled{.status = kKotCancelled};
  Task<int> updating = executor.update(tickets, std::move(cancelled),
                                       tickets.tableId.equals(tableId) && tickets.status.equals(kKotOpen));
  co_await std::move(updating);
}

}  // namespace morvado
