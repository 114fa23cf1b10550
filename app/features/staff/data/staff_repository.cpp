#include "features/staff/data/staff_repository.h"

#include "core/utils/background.h"
#include "features/staff/data/staff_pin.h"

#include <algorithm>

namespace morvado {

namespace {

Task<std::vector<StaffUser>> activeMembers(std::shared_ptr<AppDatabase> database) {
  const StaffUsersTable& staff = database->staffUsers();
  co_return co_await database->select(staff).where(staff.isActive.equals(true)).orderBy({staff.id.asc()}).get();
}

// The first member whose stored hash takes this PIN.
std::optional<StaffUser> memberWithPin(const std::vector<StaffUser>& members, const QString& pin) {
  for (const StaffUser& member : members) {
    if (staffPinMatches(pin, member.pinHash)) return member;
  }
  return std::nullopt;
}

Task<std::vector<StaffUser>> listAll(std::shared_ptr<AppDatabase> database) {
  const StaffUsersTable& staff = database->staffUsers();
  co_return co_await database->select(staff).orderBy({staff.isActive.desc(), staff.name.asc(), staff.id.asc()}).get();
}

Task<std::int64_t> insertMember(std::shared_ptr<AppDatabase> database, QString name, QString pin, QString role) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw StaffRefused("Enter the staff member's name.");
  if (!isValidStaffPin(pin)) throw StaffRefused("The PIN must be 4 to 8 digits.");
  const std::vector<StaffUser> active = co_await activeMembers(database);
  const QString hash = co_await runInBackground([active, pin]() -> QString {
    if (memberWithPin(active, pin)) throw StaffRefused("Another staff member already has this PIN.");
    return hashStaffPin(pin);
  });
  co_return co_await database->insert(database->staffUsers(),
                                      StaffUsersCompanion::insert(trimmed, hash, {.role = role, .isActive = true}));
}

Task<void> updateActive(std::shared_ptr<AppDatabase> database, std::int64_t id, bool active) {
  const StaffUsersTable& staff = database->staffUsers();
  co_await database->update(staff, StaffUsersCompanion{.isActive = active}, staff.id.equals(id));
}

Task<std::optional<StaffUser>> findManager(std::shared_ptr<AppDatabase> database, QString pin) {
  if (!isValidStaffPin(pin)) co_return std::nullopt;
  std::vector<StaffUser> managers = co_await activeMembers(database);
  std::erase_if(managers, [](const StaffUser& member) { return member.role == kStaffRoleCashier; });
  co_return co_await runInBackground([managers = std::move(managers), pin] { return memberWithPin(managers, pin); });
}

Task<std::optional<StaffUser>> findMember(std::shared_ptr<AppDatabase> database, QString pin) {
  const QString trimmed = pin.trimmed();
  if (!isValidStaffPin(trimmed)) co_return std::nullopt;
  std::vector<StaffUser> members = co_await activeMembers(database);
  co_return co_await runInBackground([members = std::move(members), trimmed] { return memberWithPin(members, trimmed); });
}

}  // namespace

Task<std::vector<StaffUser>> StaffRepository::allStaff() const { return listAll(database_); }

Task<std::int64_t> StaffRepository::addStaff(QString name, QString pin, QString role) const {
  return insertMember(database_, std::move(name), std::move(pin), std::move(role));
}

Task<void> StaffRepository::setActive(std::int64_t id, bool active) const { return updateActive(database_, id, active); }

Task<std::optional<StaffUser>> StaffRepository::managerWithPin(QString pin) const {
  return findManager(database_, std::move(pin));
}

Task<std::optional<StaffUser>> StaffRepository::verifyPin(QString pin) const {
  return findMember(database_, std::move(pin));
}

}  // namespace morvado
