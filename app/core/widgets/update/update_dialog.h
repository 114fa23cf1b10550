// The dialog that offers a newer version of the register. The dialog itself
// arrives with the updates subsystem; until then nothing is shown.
#pragma once

#include "core/services/update/update_notifier.h"
#include "core/utils/task.h"

#include <QWidget>

namespace morvado {

// Shows the update dialog over `parent` when an update is there and not dismissed.
Task<void> maybeShowUpdateDialog(QWidget* parent, UpdateState state);

}  // namespace morvado
