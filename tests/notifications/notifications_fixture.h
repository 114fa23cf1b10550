// A register on a fresh folder with a fake clock, for the notification feed,
// banner and centre: notices written as the app writes them, with the times
// and read states a test needs, and the stored preferences it starts with.
#pragma once

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "features/notifications/data/notification_feed.h"
#include "features/notifications/data/notification_kind.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace morvado::testing {

struct NewNotice {
  QString title = QStringLiteral("Notice");
  NotificationKind kind = NotificationKind::info;
  std::optional<QString> body{};
  std::optional<QString> route{};
  std::optional<QString> dedupeKey{};
  qint64 secondsAgo = 0;
  bool read = false;
};

class NotificationsFixture {
 public:
  explicit NotificationsFixture(const QJsonObject& storedPreferences = {}, std::vector<ProviderOverride> extra = {}) {
    if (!storedPreferences.isEmpty()) {
      QFile file(folder.preferencesFile());
      file.open(QIODevice::WriteOnly);
      file.write(QJsonDocument(storedPreferences).toJson());
    }
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
    for (ProviderOverride& override : extra) overrides.push_back(std::move(override));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    await(container->read(preferencesProvider)->load());
  }
  ~NotificationsFixture() {
    // The last writes answer before the folder goes.
    try {
      await(db()->select(db()->appNotifications()).limit(1).get());
    } catch (const std::exception&) {
    }
  }

  std::shared_ptr<AppDatabase> db() const { return container->read(appDatabaseProvider); }

  AppNotificationsCompanion recordOf(const NewNotice& notice) const {
    const QDateTime created = clock->now().addSecs(-notice.secondsAgo);
    AppNotificationsCompanion record = AppNotificationsCompanion::insert(
        notificationKindStorage(notice.kind), notice.title,
        {.body = notice.body, .route = notice.route, .dedupeKey = notice.dedupeKey, .createdAt = created});
    if (notice.read) record.readAt = std::optional<QDateTime>(created);
    return record;
  }
  std::int64_t addNotice(const NewNotice& notice) const {
    return await(db()->insert(db()->appNotifications(), recordOf(notice)));
  }
  // In one write, so watchers hear of them as one change.
  void addNotices(const std::vector<NewNotice>& notices) const {
    std::vector<AppNotificationsCompanion> records;
    for (const NewNotice& notice : notices) records.push_back(recordOf(notice));
    await(db()->batch([records](Batch& batch) { batch.insertAll(tables::appNotifications(), records); }));
  }
  std::vector<AppNotification> stored() const {
    return await(db()->select(db()->appNotifications()).orderBy({db()->appNotifications().id.asc()}).get());
  }
  // The titles the feed lists, in its order; empty while it loads.
  QStringList shownTitles() const {
    QStringList titles;
    const AsyncValue<std::vector<AppNotification>>& shown = container->read(notificationsProvider);
    if (shown.hasValue() && !shown.isLoading()) {
      for (const AppNotification& notice : *shown.value()) titles << notice.title;
    }
    return titles;
  }
  bool feedLoaded() const {
    const AsyncValue<std::vector<AppNotification>>& shown = container->read(notificationsProvider);
    return shown.hasValue() && !shown.isLoading();
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace morvado::testing
