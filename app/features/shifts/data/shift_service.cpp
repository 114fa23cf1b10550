#include "features/shifts/data/shift_service.h"

namespace morvado {

namespace {

Task<std::int64_t> openIn(Transaction tx, std::optional<QString> openedBy, double openingCash) {
  const ShiftsTable& shifts = tables::shifts();
  Task<std::optional<Shift>> reading =
      tx.select(shifts).where(shifts.closedAt.isNull()).orderBy({shifts.id.desc()}).limit(1).getSingleOrNull();
  if (const std::optional<Shift> open = co_await std::move(reading)) co_return open->id;
  Task<std::int64_t> inserting =
      tx.insert(shifts, ShiftsCompanion::insert({.openingCash = openingCash, .openedBy = std::move(openedBy)}));
  co_return co_await std::move(inserting);
}

}  // namespace

Task<std::optional<Shift>> ShiftService::openShift() const {
  auto database = database_;
  const ShiftsTable& shifts = tables::shifts();
  Task<std::optional<Shift>> reading =
      database->select(shifts).where(shifts.closedAt.isNull()).orderBy({shifts.id.desc()}).limit(1).getSingleOrNull();
  co_return co_await std::move(reading);
}

Stream<std::optional<Shift>> ShiftService::watchOpenShift() const {
  const ShiftsTable& shifts = tables::shifts();
  return database_->select(shifts)
      .where(shifts.closedAt.isNull())
      .orderBy({shifts.id.desc()})
      .limit(1)
      .watchSingleOrNull();
}

Task<std::int64_t> ShiftService::open(std::optional<QString> openedBy, double openingCash) const {
  auto database = database_;
  // The check and the insert in one transaction: two confirms at once never open two shifts.
  Task<std::int64_t> opening = database->transaction([openedBy = std::move(openedBy), openingCash](Transaction tx) {
    return openIn(std::move(tx), openedBy, openingCash);
  });
  co_return co_await std::move(opening);
}

}  // namespace morvado
