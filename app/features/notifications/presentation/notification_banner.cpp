/*
 * Shows one bar for a batch of new notices and settles beforehand where its "View" button leads.
 * showNotificationBanner has the messenger put up the title, then dresses the bar that the
 * messenger reports as current and places it at the end. Icon, colour and route come from the
 * first notice, so the order of the batch matters. The click handler runs much later and therefore
 * works from captured copies. The shot registration sends a sample notice through the same
 * function.
 */
#include "features/notifications/presentation/notification_banner.h"

#include "core/router/go_router_provider.h"
#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/snack_bar.h"
#include "features/notifications/data/app_notifier.h"
#include "features/notifications/presentation/notification_look.h"
#include "features/notifications/presentation/notifications_routes.h"
#include "features/staff/data/staff_access.h"

#include <QPointer>

namespace morvado {

namespace {

constexpr int kBannerIconSize = 20;
constexpr int kBannerLines = 2;
// Below this window width the banner takes the messenger's own width.
constexpr int kBannerNarrowUpTo = 600;

// The container is captured as a bare pointer and must outlive these functions. The router is read
// at each call, not when the struct is made.
NotificationNavigation bannerNavigation(ProviderContainer* container) {
  return {.go = [container](const QString& to) { container->read(goRouterProvider)->go(to); },
          .push = [container](const QString& to) { container->read(goRouterProvider)->push(to); }};
}

// A page with the banner of a new stock notice over it, as the shell shows it.
Task<void> showShotBanner(QPointer<QWidget> page, ProviderContainer* container) {
  // The page is held by a guarded pointer, since it may be deleted before this task runs.
  if (page) {
    showNotificationBanner(*container, page,
                           {AppNotification{.id = 1,
                                            .kind = notificationKindStorage(NotificationKind::lowStock),
                                            .title = QStringLiteral("Low stock: Basmati Rice 5 kg"),
                                            .route = QStringLiteral("/stock/low")}});
  }
  co_return;
}

const ShotRegistration kNotificationBannerShot{"notification-banner", [](ProviderContainer& container,
                                                                        const ShotOptions&) {
  auto* page = new QWidget;
  // showNotificationBanner shows nothing without a messenger, so one is installed on the page
  // first.
  SnackBarMessenger::install(page, container.read(clockProvider));
  return ShotSubject{page, [page = QPointer(page), container = &container] { return showShotBanner(page, container); }};
}};

}  // namespace

// fresh must hold at least one notice, as front() on an empty vector is undefined. With three
// notices the first title is followed by " (+2 more)".
QString notificationBannerTitle(const std::vector<AppNotification>& fresh) {
  const QString& title = fresh.front().title;
  if (fresh.size() == 1) return title;
  return title + QStringLiteral(" (+") + QString::number(fresh.size() - 1) + QStringLiteral(" more)");
}

void showNotificationBanner(ProviderContainer& container, QWidget* shell, const std::vector<AppNotification>& fresh) {
  QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
  if (shell == nullptr || !messenger || fresh.empty()) return;
  const AppNotification& first = fresh.front();
  const NotificationKind kind = notificationKindFromStorage(first.kind);
  // The member's rights are read when the banner appears, so a change of rights while it is up
  // does not alter the captured route.
  const std::optional<QString> route = notificationRoute(first, container.read(canManageProvider), container.read(stockNoticeDestinationProvider));

  // Over the window, never over a dialog in front: the mandatory update's only button is at its foot.
  messenger->showUntilClosed(notificationBannerTitle(fresh), QColor(), SnackBarMessenger::Over::appWindow);
  SnackBar* bar = messenger->current();
  if (bar == nullptr) return;
  // The icon takes the dark-background colour whatever the app's theme.
  bar->setLeadingIcon(notificationIcon(kind), kBannerIconSize, notificationColor(kind, true));
  bar->clampMessage(kBannerLines);
  if (shell->window()->width() > kBannerNarrowUpTo) bar->setMaxWidth(kNotificationBannerWidth);

  // Stays empty for several notices and for one without a route; both send "View" to the
  // notification centre.
  const std::optional<QString> single = fresh.size() == 1 ? route : std::nullopt;
  // The caller's list may be gone by the time of the click, so the handler holds the id and route
  // by value. The guarded shell pointer makes a click do nothing once the shell is deleted.
  bar->setAction(
      QStringLiteral("View"),
      [container = &container, host = QPointer<QWidget>(shell), single, id = first.id] {
        if (!host) return;
        const NotificationNavigation navigation = bannerNavigation(container);
        if (!single) {
          navigation.push(notificationsLocation());
          return;
        }
        // Marking runs on its own and navigation does not wait for it. Only a notice opened
        // directly is marked here; the way to the centre above marks none.
        spawn(AppNotifier::markRead(*container->read(appDatabaseProvider), id, container->read(clockProvider)->now()));
        followNotificationRoute(*single, navigation, container->read(stockNoticeDestinationProvider));
      },
      kNotificationBannerOrange);
  // Comes last, after the icon, line limit, width and action that affect the bar's size.
  messenger->place();
}

}  // namespace morvado
