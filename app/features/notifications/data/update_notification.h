// The notice "Update available: v…" follows the update check: raised while a
// newer version is out, resolved once a check finds none. A check still
// running, a failed one and none finished yet leave it as it is; putting the
// update off in the update dialog does not touch it either.
#pragma once

#include "core/database/database_executor.h"
#include "core/services/update/update_notifier.h"
#include "core/utils/task.h"

#include <QString>

namespace morvado {

inline const QString kUpdateNoticeKey = QStringLiteral("update");

Task<void> syncUpdateNotification(DatabaseExecutor db, UpdateState state);

}  // namespace morvado
