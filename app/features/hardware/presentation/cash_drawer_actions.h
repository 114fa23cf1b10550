// The counter's drawer button and Alt+D: opens the cash drawer on the
// connected printer and says how it went in the snack bar while the calling
// screen is shown. Never fails to its caller.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

Task<void> openCashDrawer(QPointer<QWidget> screen, ProviderContainer* container);

}  // namespace morvado
