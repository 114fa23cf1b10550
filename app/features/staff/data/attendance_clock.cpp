/*
 * Looks up the member by PIN, toggles their attendance and turns the resulting event into a
 * sentence to show. A PIN without a member ends before attendance is touched.
 */
#include "features/staff/data/attendance_clock.h"

#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_repository.h"

#include <QLocale>

namespace morvado {

namespace {

// Holds both repositories by shared pointer, so they outlive the awaits and the container is not
// needed after clockWithPin returns.
Task<std::optional<QString>> clockMember(std::shared_ptr<StaffRepository> staff,
                                         std::shared_ptr<AttendanceRepository> attendance, QString pin) {
  const std::optional<StaffUser> member = co_await staff->verifyPin(pin);
  if (!member) co_return std::nullopt;
  const ClockEvent event = co_await attendance->toggleClock(member->id);
  // The C locale keeps AM and PM the same on every system: 14:05 reads "02:05 PM".
  co_return member->name + QStringLiteral(" clocked ") + (event.isIn ? QStringLiteral("in") : QStringLiteral("out")) +
      QStringLiteral(" at ") + QLocale::c().toString(event.at.time(), QStringLiteral("hh:mm AP"));
}

}  // namespace

Task<std::optional<QString>> clockWithPin(ProviderContainer& container, QString pin) {
  return clockMember(container.read(staffRepositoryProvider), container.read(attendanceRepositoryProvider),
                     std::move(pin));
}

}  // namespace morvado
