#include "features/kitchen/data/kot_tickets.h"

#include "core/database/generated/kot_tickets_table.h"

#include <QTimeZone>

#include <algorithm>

namespace morvado {

Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId) {
  const KotTicketsTable& tickets = database->kotTickets();
  KotTicketsCompanion billed{.status = QStringLiteral("billed"), .billId = std::optional<std::int64_t>(billId)};
  Task<int> updating = executor.update(
      tickets, std::move(billed), tickets.tableId.equals(tableId) && tickets.status.equals(QStringLiteral("open")));
  co_await std::move(updating);
}

Task<std::int64_t> nextKotNumber(std::shared_ptr<AppDatabase> database, QDateTime now) {
  const KotTicketsTable& tickets = database->kotTickets();
  const QDateTime midnight(now.date(), QTime(0, 0), now.timeZone());
  Task<std::optional<KotTicket>> reading = database->select(tickets)
                                               .where(tickets.createdAt.isBiggerOrEqual(midnight))
                                               .orderBy({tickets.kotNo.desc()})
                                               .limit(1)
                                               .getSingleOrNull();
  const std::optional<KotTicket> highest = co_await std::move(reading);
  co_return highest ? std::max<std::int64_t>(highest->kotNo, 0) + 1 : 1;
}

}  // namespace morvado
