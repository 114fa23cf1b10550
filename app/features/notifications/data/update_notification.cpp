/*
 * Turns one state of the update check into raising or resolving a notice, both under the same key,
 * so they act on the same one. States that settle nothing return before the database is touched.
 */
#include "features/notifications/data/update_notification.h"

#include "features/notifications/data/app_notifier.h"

namespace morvado {

Task<void> syncUpdateNotification(DatabaseExecutor db, UpdateState state) {
  if (state.isChecking || state.error) co_return;
  if (state.updateAvailable) {
    Task<void> raising =
        AppNotifier::raise(db, {.title = QStringLiteral("Update available: v") + state.latestVersion,
                                .kind = NotificationKind::update,
                                .dedupeKey = kUpdateNoticeKey,
                                .body = QStringLiteral("You have v") + state.currentVersion +
                                        QStringLiteral(". Open Settings to update."),
                                .route = QStringLiteral("/settings")});
    co_await std::move(raising);
    co_return;
  }
  // No error and no update is not enough to resolve: an empty latest version means no check has
  // given a result yet.
  if (state.latestVersion.isEmpty()) co_return;
  Task<void> resolving = AppNotifier::resolve(db, kUpdateNoticeKey);
  co_await std::move(resolving);
}

}  // namespace morvado
