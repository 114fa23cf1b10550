#include "features/notifications/presentation/notification_watchers.h"

namespace morvado {

void startNotificationWatchers(ProviderContainer&, QWidget*) {}

}  // namespace morvado
