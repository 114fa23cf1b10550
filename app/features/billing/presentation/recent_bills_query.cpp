/*
 * Builds the recent bills list in two steps: the signed-in staff first becomes an optional id, and
 * the read then narrows its query only when it is given one.
 */
#include "features/billing/presentation/recent_bills_query.h"

#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"

namespace morvado {

std::optional<std::int64_t> recentBillsStaffFilter(ProviderContainer& container) {
  if (container.read(canManageProvider)) return std::nullopt;
  const std::optional<StaffUser> staff = signedInStaff(container);
  if (!staff) return std::nullopt;
  return staff->id;
}

// The database is taken as a shared pointer by value, so the coroutine keeps it alive until the
// awaited read is done.
Task<std::vector<Bill>> loadRecentBills(std::shared_ptr<AppDatabase> database, std::optional<std::int64_t> staffId) {
  const BillsTable& bills = database->bills();
  auto query = database->select(bills).orderBy({bills.id.desc()}).limit(kRecentBillsLimit);
  if (staffId) query = query.where(bills.staffId.equals(*staffId));
  Task<std::vector<Bill>> reading = query.get();
  co_return co_await std::move(reading);
}

}  // namespace morvado
