/*
 * Ties three background jobs to the shell. Update states are written to the database as they come,
 * and one stock scan is spawned outright. The notices feed passes through a tracker held by its
 * listener, so what the tracker has seen lasts from one list to the next.
 */
#include "features/notifications/presentation/notification_watchers.h"

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/services/update/update_notifier.h"
#include "features/notifications/data/app_notifier.h"
#include "features/notifications/data/new_notification_tracker.h"
#include "features/notifications/data/notification_feed.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/notifications/data/update_notification.h"
#include "features/notifications/presentation/notification_banner.h"

#include <QPointer>

#include <memory>

namespace morvado {

void startNotificationWatchers(ProviderContainer& container, QWidget* shell) {
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  keepUntilDestroyed(shell, container.listen(
                                updateProvider,
                                [db](const UpdateState& state) { spawn(syncUpdateNotification(*db, state)); },
                                /*fireImmediately=*/true));
  spawn(AppNotifier::scanStock(*db));

  auto tracker = std::make_shared<NewNotificationTracker>();
  // The listener fires at once so that the tracker meets the present notices first; later lists
  // are measured against them.
  keepUntilDestroyed(
      shell, container.listen(
                 notificationsProvider,
                 [&container, tracker, host = QPointer<QWidget>(shell)](const AsyncValue<std::vector<AppNotification>>& shown) {
                   // A loading or failed state is no list, so it must not reach the tracker.
                   if (shown.isLoading() || shown.hasError() || !shown.hasValue()) return;
                   // Called for settled lists with pop-ups off too; the preference is read afresh
                   // each time.
                   const std::vector<AppNotification> fresh =
                       tracker->take(*shown.value(), container.read(notificationPrefsProvider).popups);
                   if (!fresh.empty()) showNotificationBanner(container, host, fresh);
                 },
                 /*fireImmediately=*/true));
}

}  // namespace morvado
