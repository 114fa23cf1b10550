// The kot_tickets rows: every KOT as it went to the kitchen, numbered per day.
// A ticket is stored with its number before it prints, as "printing", which no
// screen shows; once the printer took it, it turns "open" (or "billed"), and a
// ticket that did not print is deleted again. A ticket the printer took without
// confirming it, or whose send a crash cut, is "unconfirmed": it keeps its
// number (it may be in the kitchen) until a person has it printed again or
// marks it sent. Its number is drawn in the transaction that stores it, so two
// tickets never share one; a table's sent record moves with it in that
// transaction and back when the ticket is deleted, so the kitchen's record and
// the tickets never part, crash or not.
//
// A table's checkout, cancel, merge or shift does not wait for a ticket still
// printing: it takes it with the table's other tickets (billed tickets keep
// their status until the send ends and get the bill's id). A send that ends
// after that records its outcome on the ticket alone: a ticket that did not
// print is deleted only while its table's record is still the one it wrote,
// and is otherwise kept as unconfirmed, since the kitchen's record counts it
// as sent; a later order of the table is never touched.
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_executor.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

inline const QString kKotOpen = QStringLiteral("open");
inline const QString kKotBilled = QStringLiteral("billed");
inline const QString kKotCancelled = QStringLiteral("cancelled");
inline const QString kKotPrinting = QStringLiteral("printing");
inline const QString kKotUnconfirmed = QStringLiteral("unconfirmed");

// What a table's sent record (held_bills.last_kot_items_json) becomes with a ticket.
struct SentRecordChange {
  QString tableId;
  QString linesJson;
};

struct DrawnKot {
  std::int64_t id = 0;
  std::int64_t kotNo = 0;
  std::optional<std::int64_t> billId{};  // as stored: a ticket printed with its bill
  // The session (held_bills row) whose sent record moved, what it held before (none: NULL) and after.
  std::optional<std::int64_t> sessionId{};
  std::optional<QString> sentBefore{};
  QString sentAfter;
};

enum class KotSendOutcome { printed, notConfirmed, failed };

// One more than the highest number since local midnight of `now` (tickets of
// every status and table count); 1 for the day's first.
Task<std::int64_t> nextKotNumber(DatabaseExecutor executor, QDateTime now);

// Draws the day's next number and stores `ticket` under it as printing, created
// at `now`, with the table's sent record as `sent` says, in one transaction.
Task<DrawnKot> storePrintingKot(std::shared_ptr<AppDatabase> database, KotTicketsCompanion ticket, QDateTime now,
                                std::optional<SentRecordChange> sent = std::nullopt);
// How the send of a ticket stored printing ended, in one transaction: printed
// is open or billed; not confirmed is unconfirmed; failed deletes it with the
// sent record put back (its number free for the next) while it and its
// table's record are as the send left them, else it is kept as unconfirmed.
// A ticket cancelled with its order meanwhile stays cancelled. The ticket's
// status afterwards, none once deleted.
Task<std::optional<QString>> recordKotSend(std::shared_ptr<AppDatabase> database, DrawnKot drawn,
                                           KotSendOutcome outcome);
// A printing or unconfirmed ticket the kitchen has: open, or billed when it has a bill.
Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId);
// The printer took it but did not confirm; the ticket keeps its number.
Task<void> markKotUnconfirmed(std::shared_ptr<AppDatabase> database, std::int64_t ticketId);
// Tickets left printing by a run that ended while it sent them become unconfirmed; how many.
Task<int> settleInterruptedKots(std::shared_ptr<AppDatabase> database);
// Every unconfirmed ticket, ascending id.
Task<std::vector<KotTicket>> unconfirmedKots(DatabaseExecutor executor);
Task<std::optional<KotTicket>> kotTicketById(DatabaseExecutor executor, std::int64_t ticketId);

// Every open ticket of a table, ascending id.
Task<std::vector<KotTicket>> openTableKots(DatabaseExecutor executor);

// The tickets still with a table's order are its open, printing and
// unconfirmed ones without a bill.
// They get the bill's id; open ones become "billed", the others keep their
// status until they print or a person marks them sent.
Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId);
// They follow the table's order to another table.
Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel);
// They become "cancelled".
Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId);

}  // namespace morvado
