// Runs the daily automatic backup when it is due. The backups themselves
// arrive with the backup subsystem; until then nothing is ever due.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <memory>

namespace morvado {

class BackupScheduler {
 public:
  virtual ~BackupScheduler() = default;
  // Never throws; a failed backup is swallowed.
  virtual Task<void> checkAndRunIfDue() { co_return; }
};

inline const Provider<std::shared_ptr<BackupScheduler>> backupSchedulerProvider{
    "backupSchedulerProvider", [](Ref&) { return std::make_shared<BackupScheduler>(); }};

}  // namespace morvado
