/*
 * The providers form a chain: a private one watches the newest rows of the table, the next drops
 * stock notices when they are not wanted, and the last counts the unread ones among what is left.
 * A change in the table, the prefs or the shop profile runs down the chain. The limit applies
 * before the filter, so hiding stock notices can leave fewer than 300 even when older notices
 * exist.
 */
#include "features/notifications/data/notification_feed.h"

#include "core/database/app_database.h"
#include "core/database/select_query.h"
#include "core/providers/core_providers.h"
#include "core/providers/stream_provider.h"
#include "features/notifications/data/notification_kind.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <algorithm>

namespace morvado {

namespace {

using Notices = std::vector<AppNotification>;

const StreamProvider<Notices> allNotificationsProvider{"allNotificationsProvider", [](Ref& ref) {
                                                         const std::shared_ptr<AppDatabase> db =
                                                             ref.watch(appDatabaseProvider);
                                                         const AppNotificationsTable& notices = db->appNotifications();
                                                         // The id breaks ties between notices created at the
                                                         // same moment, so their order does not vary between
                                                         // runs of the query.
                                                         return db->select(notices)
                                                             .orderBy({notices.createdAt.desc(), notices.id.desc()})
                                                             .limit(kNotificationFeedLimit)
                                                             .watch();
                                                       }};

bool isStockNotice(const AppNotification& notice) {
  // A stored text that names no kind reads as info, so such a notice is never hidden as a stock
  // one.
  const NotificationKind kind = notificationKindFromStorage(notice.kind);
  return kind == NotificationKind::lowStock || kind == NotificationKind::outOfStock;
}

}  // namespace

const Provider<AsyncValue<Notices>> notificationsProvider{
    "notificationsProvider", [](Ref& ref) -> AsyncValue<Notices> {
      const AsyncValue<Notices>& all = ref.watch(allNotificationsProvider);
      const bool stockAlerts = ref.watch(notificationPrefsProvider).stockAlerts;
      const bool stockManaged = ref.watch(shopProfileProvider).isStockEnabled;
      const bool stockShown = stockAlerts && stockManaged;
      // Without a value there is nothing to filter, so a first load or a failure without data
      // passes on unchanged.
      if (stockShown || !all.hasValue()) return all;
      Notices shown;
      std::copy_if(all.value()->begin(), all.value()->end(), std::back_inserter(shown),
                   [](const AppNotification& notice) { return !isStockNotice(notice); });
      // A failed or reloading state can still carry earlier notices, so the state is rebuilt
      // around the filtered list; returning the original would bring the stock notices back. The
      // error is tested first and wins over loading.
      if (all.hasError()) return AsyncValue<Notices>::failure(all.error(), std::move(shown));
      if (all.isLoading()) return AsyncValue<Notices>::loading(std::move(shown));
      return AsyncValue<Notices>::data(std::move(shown));
    }};

const Provider<int> unreadNotificationCountProvider{"unreadNotificationCountProvider", [](Ref& ref) {
                                                      const AsyncValue<Notices>& shown = ref.watch(notificationsProvider);
                                                      // A list kept through a reload or a failure is not
                                                      // counted, so the count drops to 0 until data
                                                      // arrives again.
                                                      if (shown.isLoading() || shown.hasError() || !shown.hasValue()) return 0;
                                                      return static_cast<int>(std::count_if(
                                                          shown.value()->begin(), shown.value()->end(),
                                                          [](const AppNotification& notice) { return !notice.readAt; }));
                                                    }};

}  // namespace morvado
