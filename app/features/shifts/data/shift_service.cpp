#include "features/shifts/data/shift_service.h"

namespace morvado {

Task<std::optional<Shift>> ShiftService::openShift() const {
  auto database = database_;
  const ShiftsTable& shifts = database->shifts();
  Task<std::optional<Shift>> reading =
      database->select(shifts).where(shifts.closedAt.isNull()).orderBy({shifts.id.desc()}).limit(1).getSingleOrNull();
  co_return co_await std::move(reading);
}

}  // namespace morvado
