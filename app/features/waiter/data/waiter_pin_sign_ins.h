// The phones signed in with a staff PIN in this run, each with the member the
// PIN found. A sign-in lasts only while that member could still sign in with
// that PIN: a member deleted or deactivated, whose login was taken away or
// whose PIN changed signs the phone out, and so does switching PIN login off,
// for good: switched on again, every phone signs in anew.
//
//   signIns.follow(members);                      // each time the staff rows change
//   if (signIns.signIn(device.tokenHash, member)) ...
//   if (!signIns.signedIn(device.tokenHash)) refuse();
#pragma once

#include "core/database/generated/staff_users_table.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace morvado {

class WaiterPinSignIns {
 public:
  // False when the staff rows seen since the PIN was checked no longer let the member sign in with it.
  bool signIn(const QString& tokenHash, const StaffUser& member);
  bool signedIn(const QString& tokenHash) const { return byDevice_.contains(tokenHash); }
  // The staff rows as they stand now; a sign-in they no longer allow ends.
  void follow(std::vector<StaffUser> members);
  void signOutAll() { byDevice_.clear(); }

 private:
  struct Member {
    std::int64_t id = 0;
    QString pinHash;  // a PIN stored again in the current form reads as changed too: the phone signs in again
  };
  bool allowed(const Member& member) const;

  std::map<QString, Member> byDevice_;  // by token digest
  std::optional<std::vector<StaffUser>> rows_;
};

}  // namespace morvado
