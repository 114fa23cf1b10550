// AppNotifier: the in-app notices of app_notifications. A notice reports one
// condition, named by its dedupe key ("stock:12", "update"): raising the key
// again updates or replaces its notice, resolving it deletes the notice.
//
//   co_await AppNotifier::raise(db, {.title = title, .kind = NotificationKind::update, .dedupeKey = "update"});
//   co_await AppNotifier::checkItemStock(tx, itemId);   // inside the stock change's transaction
//
// Every operation takes the executor it runs on, so it joins a caller's
// transaction. Database errors reach the caller. Which items want a stock
// notice, and what it says, is inventory's rule (stock_notice_source.h).
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/items_table.h"
#include "features/notifications/data/notification_kind.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct Notice {
  QString title;
  NotificationKind kind = NotificationKind::info;
  QString dedupeKey;
  std::optional<QString> body{};
  std::optional<QString> route{};
};

class AppNotifier {
 public:
  AppNotifier() = delete;

  // No notice of the key, or one of another kind: a new unread notice takes its
  // place. One of the same kind keeps its id, time and read state; only a changed
  // title, body or route is written.
  static Task<void> raise(DatabaseExecutor db, Notice notice);
  static Task<void> resolve(DatabaseExecutor db, QString dedupeKey);

  // "stock:" and the item id.
  static QString stockKey(std::int64_t itemId);
  // Raises, updates or resolves the item's stock notice from its stock now; a
  // missing item's notice is resolved.
  static Task<void> checkItemStock(DatabaseExecutor db, std::int64_t itemId);
  // checkItemStock for many items in one transaction, reading them and their
  // notices in chunks; the new notices go in as one batch.
  static Task<void> checkItemsStock(DatabaseExecutor db, std::vector<std::int64_t> itemIds);
  // checkItemsStock for items the caller has just written in the same
  // transaction: their values are taken as given, only their notices are read.
  static Task<void> checkWrittenStock(DatabaseExecutor db, std::vector<Item> written);
  // The stock rule for every item, and no stock notice left for an item that
  // qualifies no more or is gone; all in one transaction.
  static Task<void> scanStock(DatabaseExecutor db);

  // Only an unread notice takes the time; a read one keeps its first.
  static Task<void> markRead(DatabaseExecutor db, std::int64_t id, QDateTime readAt);
  static Task<void> markAllRead(DatabaseExecutor db, QDateTime readAt);
  static Task<void> dismiss(DatabaseExecutor db, std::int64_t id);
  // Deletes every read notice.
  static Task<void> clearRead(DatabaseExecutor db);
};

}  // namespace morvado
