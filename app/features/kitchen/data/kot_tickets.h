// The kot_tickets rows: every KOT as it went to the kitchen, numbered per day.
// A ticket is stored with its number before it prints, as "printing", which no
// screen shows; once the printer took it, it turns "open" (or "billed"), and a
// ticket that did not print is deleted again. Its number is drawn in the
// transaction that stores it, so two tickets never share one.
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_executor.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

inline const QString kKotOpen = QStringLiteral("open");
inline const QString kKotBilled = QStringLiteral("billed");
inline const QString kKotCancelled = QStringLiteral("cancelled");
inline const QString kKotPrinting = QStringLiteral("printing");

struct DrawnKot {
  std::int64_t id = 0;
  std::int64_t kotNo = 0;
};

// One more than the highest number since local midnight of `now` (tickets of
// every status and table count); 1 for the day's first.
Task<std::int64_t> nextKotNumber(DatabaseExecutor executor, QDateTime now);

// Draws the day's next number and stores `ticket` under it as printing, created
// at `now`, in one transaction.
Task<DrawnKot> storePrintingKot(std::shared_ptr<AppDatabase> database, KotTicketsCompanion ticket, QDateTime now);
// The printer took it: open, or billed when it came with its bill.
Task<void> markKotPrinted(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, bool billed);
// It did not print: gone again, its number free for the next.
Task<void> dropUnprintedKot(std::shared_ptr<AppDatabase> database, std::int64_t ticketId);

// Every open ticket of a table, ascending id.
Task<std::vector<KotTicket>> openTableKots(DatabaseExecutor executor);

// The table's open tickets become "billed" with the bill's id.
Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId);
// The table's open tickets follow its order to another table.
Task<void> moveOpenKots(DatabaseExecutor executor, QString fromTableId, QString toTableId, QString toTableLabel);
// The table's open tickets become "cancelled".
Task<void> cancelOpenKots(DatabaseExecutor executor, QString tableId);

}  // namespace morvado
