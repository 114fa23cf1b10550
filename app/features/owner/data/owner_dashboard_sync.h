// The owner-dashboard push and the usage heartbeat to the maker's cloud. The
// push sends the summary of the day (owner_summary.h) 15 s after start, every
// 300 s, and 20 s after the last of a burst of changes to bills, held bills or
// returns. It is signed like every request to the maker's cloud: the shop's
// account key signs the body in the headers and is never part of the body.
//
//   container.read(ownerDashboardSyncProvider)->start();            // once, from the shell
//   bool uploaded = co_await container.read(ownerDashboardSyncProvider)->syncNow();
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <memory>

namespace morvado {

inline const ServiceAddress kCloudFunctionsAddress{"cloud_functions_base_url", build::kCloudFunctionsBaseUrl};

class OwnerDashboardSync {
 public:
  explicit OwnerDashboardSync(ProviderContainer* container = nullptr) : container_(container) {}
  virtual ~OwnerDashboardSync() { dispose(); }

  // Later calls do nothing.
  virtual void start();
  bool started() const { return started_; }
  // One push now; false when nothing was uploaded (switched off, no shop account, a push running, a failure).
  virtual Task<bool> syncNow();
  void dispose();

 private:
  Task<bool> push();
  void pushLater();

  ProviderContainer* container_;
  bool started_ = false;
  bool running_ = false;
  Subscription periodic_;
  Subscription debounce_;
  Subscription changes_;
  Subscription first_;
};

// A small usage record (an anonymous install id, platform, versions, shop kind
// and country) posted 30 s after start and every 12 hours; a failure is only logged.
class UsageHeartbeat {
 public:
  explicit UsageHeartbeat(ProviderContainer* container = nullptr) : container_(container) {}
  virtual ~UsageHeartbeat() = default;
  // Later calls do nothing.
  virtual void start();
  bool started() const { return started_; }
  // Never throws.
  Task<void> send();
  // "in_" and 16 hex digits, made once and kept in `install_id_v1`.
  Task<QString> installId();

 private:
  ProviderContainer* container_;
  bool started_ = false;
  Subscription first_;
  Subscription periodic_;
};

extern const Provider<std::shared_ptr<OwnerDashboardSync>> ownerDashboardSyncProvider;

extern const Provider<std::shared_ptr<UsageHeartbeat>> usageHeartbeatProvider;

}  // namespace morvado
