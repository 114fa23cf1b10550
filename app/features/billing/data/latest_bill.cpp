/*
 * Finds the newest row of the live bills table by sorting ids downwards and reading one, so newest
 * means the highest id, not the latest date.
 */
#include "features/billing/data/latest_bill.h"

#include "core/database/generated/bills_table.h"
#include "core/database/select_query.h"

namespace morvado {

Task<std::optional<std::int64_t>> latestLiveBillId(std::shared_ptr<AppDatabase> database) {
  static const BillsTable bills;
  Task<std::optional<Bill>> reading =
      database->select(bills).orderBy({bills.id.desc()}).limit(1).getSingleOrNull();
  const std::optional<Bill> newest = co_await std::move(reading);
  if (!newest) co_return std::nullopt;
  co_return newest->id;
}

}  // namespace morvado
