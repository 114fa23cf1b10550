/*
 * Reads and writes the staff rows and finds the member a PIN belongs to. The class methods are
 * thin: they hand the shared database to free coroutines, which hold it for as long as they run. A
 * PIN lookup passes its throttles, reads the active members, checks their hashes on a worker,
 * takes its tries back on a match and last renews an outdated hash. The counter and the remote
 * path share findByPin and differ only in the throttles and the worker they pass in.
 */
#include "features/staff/data/staff_repository.h"

#include "core/database/generated/staff_attendance_table.h"
#include "core/utils/background.h"
#include "features/staff/data/staff_pin.h"

#include <algorithm>

namespace morvado {

namespace {

std::optional<QString> blankToNull(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// An empty hash is how a member without a login is stored, and no PIN matches it.
QString storedPinHash(const std::optional<QString>& pin) {
  if (!pin || pin->trimmed().isEmpty()) return QString();
  return hashStaffPin(*pin);
}

// The first member whose stored hash takes this PIN.
std::optional<StaffUser> memberWithPin(const std::vector<StaffUser>& members, const QString& pin) {
  // Each salted hash has its own salt, so the PIN is derived anew for each member until one
  // matches. The time grows with the list, which is why callers run this on a worker.
  for (const StaffUser& member : members) {
    if (staffPinMatches(pin, member.pinHash)) return member;
  }
  return std::nullopt;
}

Task<std::vector<StaffUser>> readAll(std::shared_ptr<AppDatabase> database) {
  const StaffUsersTable& staff = database->staffUsers();
  co_return co_await database->select(staff).orderBy({staff.name.asc(), staff.id.asc()}).get();
}

Task<std::vector<StaffUser>> readActive(std::shared_ptr<AppDatabase> database) {
  const StaffUsersTable& staff = database->staffUsers();
  co_return co_await database->select(staff).where(staff.isActive.equals(true)).orderBy({staff.id.asc()}).get();
}

Task<std::int64_t> insertMember(std::shared_ptr<AppDatabase> database, NewStaffMember member) {
  // Hashed before the insert, so the row is never stored without its PIN. Only the PIN is copied
  // to the worker.
  const QString hash = co_await runInBackground([pin = member.pin] { return storedPinHash(pin); });
  co_return co_await database->insert(
      database->staffUsers(), StaffUsersCompanion::insert(member.name.trimmed(), hash,
                                                          {.role = storageOf(member.role),
                                                           .phone = blankToNull(member.phone),
                                                           .designation = blankToNull(member.designation),
                                                           .joiningDate = member.joiningDate,
                                                           .salaryType = storageOf(member.salaryType),
                                                           .salaryAmount = member.salaryAmount.rupees()}));
}

Task<bool> someoneElseHolds(std::shared_ptr<AppDatabase> database, QString pin, std::optional<std::int64_t> exceptId) {
  std::vector<StaffUser> members = co_await readAll(database);
  // Leaves out the member being edited, so keeping one's own PIN is not reported as taken.
  if (exceptId) std::erase_if(members, [id = *exceptId](const StaffUser& member) { return member.id == id; });
  co_return co_await runInBackground(
      [members = std::move(members), pin] { return memberWithPin(members, pin).has_value(); });
}

Task<std::int64_t> insertChecked(std::shared_ptr<AppDatabase> database, QString name, QString pin, StaffUserRole role) {
  // The quick checks come first, and the slow search through all hashes runs only for a PIN of
  // valid form.
  if (name.trimmed().isEmpty()) throw StaffRefused("Enter the staff member's name.");
  if (!isValidStaffPin(pin)) throw StaffRefused("The PIN must be 4 to 6 digits.");
  if (co_await someoneElseHolds(database, pin, std::nullopt)) {
    throw StaffRefused("Another staff member already has this PIN.");
  }
  co_return co_await insertMember(database, NewStaffMember{.name = name, .pin = pin, .role = role});
}

Task<void> updateMember(std::shared_ptr<AppDatabase> database, std::int64_t id, StaffMemberChanges changes) {
  // Only the fields set on this record are written, so each absent change leaves its column as it
  // is.
  StaffUsersCompanion record;
  if (changes.name) record.name = changes.name->trimmed();
  if (changes.removeLogin) {
    record.pinHash = QString();
  } else if (changes.pin) {
    // A blank PIN becomes the empty hash here, which takes the login away just as removeLogin
    // does.
    record.pinHash = co_await runInBackground([pin = *changes.pin] { return storedPinHash(pin); });
  }
  if (changes.role) record.role = storageOf(*changes.role);
  if (changes.isActive) record.isActive = *changes.isActive;
  if (changes.phone) record.phone = blankToNull(*changes.phone);
  if (changes.designation) record.designation = blankToNull(*changes.designation);
  // The outer optional says whether to change the date and the inner one is the new value, so a
  // present none is written as no date.
  if (changes.joiningDate) record.joiningDate = *changes.joiningDate;
  if (changes.salaryType) record.salaryType = storageOf(*changes.salaryType);
  if (changes.salaryAmount) record.salaryAmount = changes.salaryAmount->rupees();
  // With no change given there is no column to set, so no update is sent.
  if (record.columns().empty()) co_return;
  const StaffUsersTable& staff = database->staffUsers();
  co_await database->update(staff, record, staff.id.equals(id));
}

Task<void> removeIn(Transaction tx, std::int64_t id) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  // Attendance rows point to the member by id, so they go first and never name a member already
  // deleted.
  co_await tx.deleteWhere(attendance, attendance.staffId.equals(id));
  const StaffUsersTable& staff = tables::staffUsers();
  co_await tx.deleteWhere(staff, staff.id.equals(id));
}

Task<void> removeMember(std::shared_ptr<AppDatabase> database, std::int64_t id) {
  co_await database->transaction([id](Transaction tx) { return removeIn(std::move(tx), id); });
}

// Stores a matched member's outdated hash in the current form, unless it was
// changed meanwhile. The sign-in stands whether or not this write succeeds.
Task<StaffUser> upgradedHash(std::shared_ptr<AppDatabase> database, StaffUser member, QString pin) {
  // A current hash returns at once, without another slow derivation.
  if (!staffPinHashIsOutdated(member.pinHash)) co_return member;
  const QString fresh = co_await runInBackground([pin] { return hashStaffPin(pin); });
  const StaffUsersTable& staff = database->staffUsers();
  try {
    // The old hash is part of the condition: a PIN changed while the new hash was being made no
    // longer matches, and the update touches no row.
    co_await database->update(staff, StaffUsersCompanion{.pinHash = fresh},
                              staff.id.equals(member.id) && staff.pinHash.equals(member.pinHash));
    member.pinHash = fresh;
  } catch (...) {
    // Kept as it was; the next sign-in tries again.
  }
  co_return member;
}

Task<std::optional<StaffUser>> checkOn(std::shared_ptr<SerialWorker> worker, std::vector<StaffUser> members,
                                       QString pin) {
  co_return co_await worker->run([members = std::move(members), pin] { return memberWithPin(members, pin); });
}

// Whichever worker checks the hashes: the counter's go to the shared pool, the
// LAN's to a thread of their own, so guesses from phones never hold up the counter.
using HashChecks = std::function<Task<std::optional<StaffUser>>(std::vector<StaffUser>, QString)>;

Task<std::optional<StaffUser>> findByPin(std::shared_ptr<AppDatabase> database,
                                         std::vector<std::shared_ptr<PinThrottle>> sources, HashChecks checks,
                                         QString pin, bool managersOnly) {
  for (const std::shared_ptr<PinThrottle>& source : sources) {
    // Every source is asked before any try begins, so a refused PIN counts against none of them
    // and its hashes are never checked.
    if (source->waitLeft().count() > 0) co_return std::nullopt;
  }
  std::vector<PinTry> tries;
  // Begun before the first wait, so a second lookup started meanwhile sees this one. With two
  // failures counted, this try makes three, and the second lookup is refused for 5 s.
  for (const std::shared_ptr<PinThrottle>& source : sources) tries.push_back(source->begin());
  const auto takeBack = [&] {
    // tries[i] came from sources[i], so each throttle gets back its own try.
    for (std::size_t i = 0; i < sources.size(); ++i) sources[i]->matched(tries[i]);
  };
  const QString trimmed = pin.trimmed();
  std::optional<StaffUser> found;
  try {
    std::vector<StaffUser> members = co_await readActive(database);
    // A PIN of the wrong form skips the hashing but is still counted, since its tries are not
    // taken back.
    if (isValidStaffPin(trimmed)) {
      Task<std::optional<StaffUser>> checking = checks(std::move(members), trimmed);
      found = co_await std::move(checking);
    }
  } catch (...) {
    takeBack();  // a PIN that could not be checked is no wrong PIN
    throw;
  }
  // A cashier's correct PIN typed where a manager is asked for ends as no match, so it stays
  // counted as a failure.
  if (found && managersOnly && staffRoleOf(*found) == StaffUserRole::cashier) found.reset();
  if (!found) co_return std::nullopt;
  // Taken back before the hash is renewed, so that slow step does not keep a right PIN counted as
  // a failure.
  takeBack();
  co_return co_await upgradedHash(database, *found, trimmed);
}

HashChecks onThePool() {
  // Copying the members and the PIN into the job lets it outlive this call.
  return [](std::vector<StaffUser> members, QString pin) -> Task<std::optional<StaffUser>> {
    return runInBackground([members = std::move(members), pin] { return memberWithPin(members, pin); });
  };
}

HashChecks on(std::shared_ptr<SerialWorker> worker) {
  // A plain lambda that hands over to checkOn: the coroutine's own parameters keep the worker,
  // members and PIN alive. Were the lambda itself a coroutine, its captured worker would go with
  // the lambda object.
  return [worker](std::vector<StaffUser> members, QString pin) -> Task<std::optional<StaffUser>> {
    return checkOn(worker, std::move(members), std::move(pin));
  };
}

}  // namespace

std::vector<StaffUser> staffListOrEmpty(const AsyncValue<std::vector<StaffUser>>& list) {
  // A list that is loading or failed gives an empty one even if it still carries an earlier value,
  // so empty does not prove that there are no members.
  if (list.isLoading() || list.hasError() || !list.hasValue()) return {};
  return *list.value();
}

Stream<std::vector<StaffUser>> StaffRepository::watchAll() const {
  // The id settles the order of members with the same name, so they do not change places between
  // updates.
  const StaffUsersTable& staff = database_->staffUsers();
  return database_->select(staff).orderBy({staff.name.asc(), staff.id.asc()}).watch();
}

Task<std::vector<StaffUser>> StaffRepository::allStaff() const { return readAll(database_); }

// Stores the member as given; the checks for an empty name, a malformed PIN and a PIN already
// taken are made only by addStaff.
Task<std::int64_t> StaffRepository::add(NewStaffMember member) const { return insertMember(database_, std::move(member)); }

Task<std::int64_t> StaffRepository::addStaff(QString name, QString pin, StaffUserRole role) const {
  return insertChecked(database_, std::move(name), std::move(pin), role);
}

Task<void> StaffRepository::update(std::int64_t id, StaffMemberChanges changes) const {
  return updateMember(database_, id, std::move(changes));
}

Task<void> StaffRepository::remove(std::int64_t id) const { return removeMember(database_, id); }

Task<bool> StaffRepository::pinInUse(QString pin, std::optional<std::int64_t> exceptId) const {
  return someoneElseHolds(database_, std::move(pin), exceptId);
}

Task<std::optional<StaffUser>> StaffRepository::verifyPin(QString pin) const {
  return findByPin(database_, {throttle_}, onThePool(), std::move(pin), false);
}

Task<std::optional<StaffUser>> StaffRepository::managerWithPin(QString pin) const {
  return findByPin(database_, {throttle_}, onThePool(), std::move(pin), true);
}

Task<std::optional<StaffUser>> StaffRepository::verifyRemotePin(
    QString pin, std::vector<std::shared_ptr<PinThrottle>> sources) const {
  // Only the sources passed in are asked and charged; the register's own throttle is left alone,
  // so remote guesses do not make the counter wait.
  return findByPin(database_, std::move(sources), on(remoteChecks_), std::move(pin), false);
}

const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider{
    "staffRepositoryProvider", [](Ref& ref) {
      // The database is watched, so a new one brings a new repository. The throttle comes from its
      // own provider, and its failures outlast that change.
      return std::make_shared<StaffRepository>(ref.watch(appDatabaseProvider), ref.read(pinThrottleProvider));
    }};

const StreamProvider<std::vector<StaffUser>> staffUsersProvider{
    "staffUsersProvider", [](Ref& ref) { return ref.watch(staffRepositoryProvider)->watchAll(); }};

}  // namespace morvado
