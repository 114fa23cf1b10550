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
  // The table whose sent record moved, and what it held before (none: NULL).
  std::optional<QString> sentTableId{};
  std::optional<QString> sentBefore{};
};

// One more than the highest number since local midnight of `now` (tickets of
// every status and table count); 1 for the day's first.
Task<std::int64_t> nextKotNumber(DatabaseExecutor executor, QDateTime now);

// Draws the day's next number and stores `ticket` under it as printing, created
// at `now`, with the table's sent record as `sent` says, in one transaction.
Task<DrawnKot> storePrintingKot(std::shared_ptr<AppDatabase> database, KotTicketsCompanion ticket, QDateTime now,
                                std::optional<SentRecordChange> sent = std::nullopt);
// The printer took it: open, or billed when it came with its bill.
Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, bool billed);
// The printer took it but did not confirm; the ticket keeps its number.
Task<void> markKotUnconfirmed(std::shared_ptr<AppDatabase> database, std::int64_t ticketId);
// It did not print: gone again with the sent record put back, its number free for the next.
Task<void> dropUnprintedKot(std::shared_ptr<AppDatabase> database, DrawnKot drawn);
// Tickets left printing by a run that ended while it sent them become unconfirmed; how many.
Task<int> settleInterruptedKots(std::shared_ptr<AppDatabase> database);
// Every unconfirmed ticket, ascending id.
Task<std::vector<KotTicket>> unconfirmedKots(DatabaseExecutor executor);
Task<std::optional<KotTicket>> kotTicketById(DatabaseExecutor executor, std::int64_t ticketId);

// Every open ticket of a table, ascending id.
Task<std::vector<KotTicket>> openTableKots(DatabaseExecutor executor);

// The table's open (and unconfirmed) tickets become "billed" with the bill's id.
Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId);
// The table's open and unconfirmed tickets follow its order to another table.
Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel);
// The table's open and unconfirmed tickets become "cancelled".
Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId);

}  // namespace morvado
