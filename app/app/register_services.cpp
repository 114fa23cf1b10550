/*
 * Starts the work that runs beside the register's shell. The watchers are given the shell and
 * start at once, the leftover clean-up goes to a background thread, and two delayed checks wait
 * for the first frame. Those checks are detached coroutines that hold the shell by QPointer, so it
 * may be deleted while they wait.
 */
#include "app/register_services.h"

#include "core/providers/core_providers.h"
#include "core/utils/background.h"
#include "features/backup/data/local_backup_archive.h"
#include "features/backup/presentation/backup_service.h"
#include "features/billing/presentation/register_close_guard.h"
#include "core/services/update/update_notifier.h"
#include "core/widgets/update/update_dialog.h"
#include "features/kitchen/presentation/unconfirmed_kots_review.h"
#include "features/notifications/presentation/notification_watchers.h"
#include "features/owner/data/owner_dashboard_sync.h"
#include "features/waiter/presentation/waiter_server_watcher.h"

#include <QPointer>

#include <chrono>

namespace morvado {
namespace {

using namespace std::chrono_literals;

constexpr auto kUpdateCheckDelay = 3s;
constexpr auto kBackupCheckDelay = 8s;

Task<void> delayedUpdateCheck(QPointer<ShellLayout> shell, ProviderContainer* container, std::shared_ptr<Clock> clock) {
  co_await clock->delay(kUpdateCheckDelay);
  // The container is used only after this test. AppRoot deletes its screens before the container,
  // so a live shell means the raw pointer still holds.
  if (!shell) co_return;
  auto updater = container->notifier(updateProvider);
  co_await updater->checkForUpdate();
  // Tested again because the shell can go during the check, and the dialog needs it as its host.
  if (!shell) co_return;
  co_await maybeShowUpdateDialog(shell.data(), container);
}

Task<void> delayedBackupCheck(QPointer<ShellLayout> shell, ProviderContainer* container, std::shared_ptr<Clock> clock) {
  co_await clock->delay(kBackupCheckDelay);
  // The shell matters only up to here. Once begun, a backup check is not stopped by this function
  // when the shell goes.
  if (!shell) co_return;
  auto scheduler = container->read(backupSchedulerProvider);
  co_await scheduler->checkAndRunIfDue();
}

// What backups killed before they ended left behind goes, off the UI thread.
Task<void> removeBackupLeftovers(AppPaths paths) {
  // The paths are captured by copy, so the background thread does not read the container.
  co_await runInBackground([paths] { LocalBackupArchive::removeLeftovers(paths); });
}

}  // namespace

void startRegisterServices(ProviderContainer& container, ShellLayout& shell) {
  // Before the waiter link can print: tickets left printing are from a run that ended.
  startUnconfirmedKotsReview(container, &shell);
  spawn(removeBackupLeftovers(container.read(appPathsProvider)));
  startNotificationWatchers(container, &shell);
  startWaiterServerWatcher(container, &shell);
  startRegisterCloseGuard(container, &shell);
  container.read(ownerDashboardSyncProvider)->start();
  container.read(usageHeartbeatProvider)->start();
  // Single shot, so a repeated signal cannot start the checks twice. Both delays count from the
  // same frame, so the backup check at 8 s does not wait for an open update dialog.
  QObject::connect(
      &shell, &ShellLayout::firstFrameShown, &shell,
      [shell = QPointer<ShellLayout>(&shell), container = &container] {
        auto clock = container->read(clockProvider);
        spawn(delayedUpdateCheck(shell, container, clock));
        spawn(delayedBackupCheck(shell, container, clock));
      },
      Qt::SingleShotConnection);
}

}  // namespace morvado
