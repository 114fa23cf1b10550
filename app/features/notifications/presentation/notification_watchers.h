// What the shell starts once for the notices: the update notice kept in step
// with the update check, the stock notices brought up to date, and the banner
// for every notice that arrives while the shell lives. Notices present when it
// starts never pop up.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

// Listeners it registers end with `shell`.
void startNotificationWatchers(ProviderContainer& container, QWidget* shell);

}  // namespace morvado
