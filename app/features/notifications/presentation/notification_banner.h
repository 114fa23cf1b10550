// The banner that pops up when new notices arrive: the newest one's title
// (with "(+N more)" for the others) and "View", over the app's window until it
// is closed, viewed or replaced. "View" opens the one notice and marks it read,
// or the notification centre when there are several or it leads nowhere.
#pragma once

#include "core/database/generated/app_notifications_table.h"
#include "core/providers/provider_container.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace morvado {

// The action's colour.
inline const QColor kNotificationBannerOrange{0xFF, 0x98, 0x00};
inline constexpr int kNotificationBannerWidth = 420;

// `fresh`: newest first, not empty. Nothing is shown once `shell` is gone or
// before the app has a messenger.
void showNotificationBanner(ProviderContainer& container, QWidget* shell, const std::vector<AppNotification>& fresh);

// The banner's text for these new notices.
QString notificationBannerTitle(const std::vector<AppNotification>& fresh);

}  // namespace morvado
