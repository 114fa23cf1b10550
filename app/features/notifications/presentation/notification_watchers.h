// The notification centre's part in the shell: the unread count for the
// More badge, and the watchers the shell starts once. Notices arrive with
// the notifications subsystem; until then there are none.
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

inline const Provider<int> unreadNotificationCountProvider{"unreadNotificationCountProvider", [](Ref&) { return 0; }};

// Listeners it registers end with `shell`.
void startNotificationWatchers(ProviderContainer& container, QWidget* shell);

}  // namespace morvado
