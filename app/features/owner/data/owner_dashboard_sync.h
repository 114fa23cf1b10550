// The owner-dashboard push and the usage heartbeat to the maker's cloud.
// Both start once per run from the shell; what they send arrives with the
// cloud subsystem, so for now starting them only records that they run.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <memory>

namespace morvado {

class OwnerDashboardSync {
 public:
  virtual ~OwnerDashboardSync() = default;
  // Later calls do nothing.
  virtual void start() { started_ = true; }
  bool started() const { return started_; }
  // One push now; false when nothing was uploaded. Without the shop's cloud
  // account there is nowhere to upload to.
  virtual Task<bool> syncNow() { co_return false; }

 private:
  bool started_ = false;
};

class UsageHeartbeat {
 public:
  virtual ~UsageHeartbeat() = default;
  // Later calls do nothing.
  virtual void start() { started_ = true; }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

inline const Provider<std::shared_ptr<OwnerDashboardSync>> ownerDashboardSyncProvider{
    "ownerDashboardSyncProvider", [](Ref&) { return std::make_shared<OwnerDashboardSync>(); }};

inline const Provider<std::shared_ptr<UsageHeartbeat>> usageHeartbeatProvider{
    "usageHeartbeatProvider", [](Ref&) { return std::make_shared<UsageHeartbeat>(); }};

}  // namespace morvado
