// The staff members of this register, kept in `staff_users`. A PIN goes in
// only as its salted hash (staff_pin.h); finding a member by PIN checks the
// hashes off the UI thread, goes through the throttle of where the PIN was
// typed (pin_throttle.h), and stores an outdated hash again in the current
// form once it has matched.
//
//   auto staff = container.read(staffRepositoryProvider);
//   std::optional<StaffUser> member = co_await staff->verifyPin(typed);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/background.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"
#include "domain/money.h"
#include "features/staff/data/pin_throttle.h"
#include "features/staff/data/staff_user_role.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

// A member that cannot be added as given; what() is the sentence to show.
class StaffRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NewStaffMember {
  QString name;
  std::optional<QString> pin;  // none or blank: the member cannot log in
  StaffUserRole role = StaffUserRole::cashier;
  QString phone;
  QString designation;
  std::optional<QDateTime> joiningDate;
  SalaryType salaryType = SalaryType::monthly;
  Money salaryAmount;
};

// Absent fields stay as stored.
struct StaffMemberChanges {
  std::optional<QString> name;
  std::optional<QString> pin;
  bool removeLogin = false;  // wins over a pin given with it
  std::optional<StaffUserRole> role;
  std::optional<bool> isActive;
  std::optional<QString> phone;        // blank clears it
  std::optional<QString> designation;  // blank clears it
  std::optional<std::optional<QDateTime>> joiningDate;  // a present none clears it
  std::optional<SalaryType> salaryType;
  std::optional<Money> salaryAmount;
};

class StaffRepository {
 public:
  // `throttle`: the register's own, for the PINs typed at the counter.
  StaffRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<PinThrottle> throttle)
      : database_(std::move(database)),
        throttle_(std::move(throttle)),
        remoteChecks_(std::make_shared<SerialWorker>("remote PIN checks")) {}

  // Every member, active or not, by name in byte order (capitals first).
  Stream<std::vector<StaffUser>> watchAll() const;
  Task<std::vector<StaffUser>> allStaff() const;

  Task<std::int64_t> add(NewStaffMember member) const;
  // The checked add of the quick forms and posctl: refuses an empty name, a PIN
  // that is not 4 to 6 digits and a PIN some member already has.
  Task<std::int64_t> addStaff(QString name, QString pin, StaffUserRole role) const;
  Task<void> update(std::int64_t id, StaffMemberChanges changes) const;
  // The member and their attendance rows, in one transaction.
  Task<void> remove(std::int64_t id) const;

  // Whether a member other than `exceptId`, active or not, holds this PIN.
  Task<bool> pinInUse(QString pin, std::optional<std::int64_t> exceptId) const;
  // The active member with this trimmed PIN typed at the counter, or none
  // (also while the register's throttle holds).
  Task<std::optional<StaffUser>> verifyPin(QString pin) const;
  // The same, for an active member who may manage (not a cashier).
  Task<std::optional<StaffUser>> managerWithPin(QString pin) const;
  // A PIN sent from elsewhere (a waiter phone): none while any of its sources'
  // throttles holds, and counted against each; its hashes are checked on a
  // thread of their own, never beside the counter's.
  Task<std::optional<StaffUser>> verifyRemotePin(QString pin, std::vector<std::shared_ptr<PinThrottle>> sources) const;

  const std::shared_ptr<PinThrottle>& throttle() const { return throttle_; }

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<PinThrottle> throttle_;
  std::shared_ptr<SerialWorker> remoteChecks_;
};

extern const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider;

extern const StreamProvider<std::vector<StaffUser>> staffUsersProvider;

// The list as it stands, empty while it loads or after it failed.
std::vector<StaffUser> staffListOrEmpty(const AsyncValue<std::vector<StaffUser>>& list);

}  // namespace morvado
