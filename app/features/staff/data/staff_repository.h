// The staff members of this register, kept in `staff_users`. A PIN goes in
// only as its salted hash (staff_pin.h); finding a member by PIN checks the
// hashes off the UI thread.
//
//   auto staff = container.read(staffRepositoryProvider);
//   std::optional<StaffUser> manager = co_await staff->managerWithPin(typed);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

inline const QString kStaffRoleManager = QStringLiteral("manager");
inline const QString kStaffRoleCashier = QStringLiteral("cashier");

// A member that cannot be added as given; what() is the sentence to show.
class StaffRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StaffRepository {
 public:
  explicit StaffRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // Active members first, each group by name.
  Task<std::vector<StaffUser>> allStaff() const;
  // Trims the name; refuses an empty name, a PIN that is not 4 to 8 digits
  // and a PIN an active member already has. Gives the new id.
  Task<std::int64_t> addStaff(QString name, QString pin, QString role) const;
  Task<void> setActive(std::int64_t id, bool active) const;
  // The active member whose role may manage (not cashier) with this PIN, or none.
  Task<std::optional<StaffUser>> managerWithPin(QString pin) const;
  // The first active member, of any role, with the trimmed PIN, or none.
  Task<std::optional<StaffUser>> verifyPin(QString pin) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider{
    "staffRepositoryProvider",
    [](Ref& ref) { return std::make_shared<StaffRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
