#include "features/waiter/data/waiter_pin_sign_ins.h"

#include "features/staff/data/staff_user_role.h"

#include <algorithm>

namespace morvado {

bool WaiterPinSignIns::allowed(const Member& member) const {
  if (!rows_) return true;  // not read yet: the first rows read will judge
  const auto row = std::find_if(rows_->begin(), rows_->end(), [&](const StaffUser& r) { return r.id == member.id; });
  return row != rows_->end() && row->isActive && canLogin(*row) && row->pinHash == member.pinHash;
}

bool WaiterPinSignIns::signIn(const QString& tokenHash, const StaffUser& member) {
  const Member signedIn{member.id, member.pinHash};
  // The rows may have changed while the PIN was checked against older ones.
  if (!allowed(signedIn)) {
    byDevice_.erase(tokenHash);
    return false;
  }
  byDevice_[tokenHash] = signedIn;
  return true;
}

void WaiterPinSignIns::follow(std::vector<StaffUser> members) {
  rows_ = std::move(members);
  std::erase_if(byDevice_, [this](const auto& entry) { return !allowed(entry.second); });
}

}  // namespace morvado
