/*
 * Keeps the stored notice of a dedupe key in step with the condition it reports. settle() is the
 * centre: it compares the stored notice with the wanted one and leaves, updates, replaces or
 * deletes it. raise() gets there through settleKey(), the checks of many items through
 * settleChunk(), and the full scan through scanIn(), each reading and writing in one transaction
 * so the comparison still holds at the write. What an item's stock calls for is decided by
 * stockNoticeSource; marking read and deleting are single statements.
 */
#include "features/notifications/data/app_notifier.h"

#include "core/database/batch.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "features/notifications/data/stock_notice_source.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace morvado {

namespace {

using tables::appNotifications;
using tables::items;

// Used both to build stock keys and to find them again in scanIn(). After a change, notices stored
// under the old prefix would no longer be matched.
const QString kStockKeyPrefix = QStringLiteral("stock:");

// Well below SQLite's limit of bound values in one statement.
constexpr std::size_t kItemsPerRead = 500;

// Sets no read time, so a notice inserted from this starts out unread.
AppNotificationsCompanion recordOf(const Notice& notice) {
  return AppNotificationsCompanion::insert(notificationKindStorage(notice.kind), notice.title,
                                           {.body = notice.body, .route = notice.route, .dedupeKey = notice.dedupeKey});
}

// Brings the notice of one key, as read in the same transaction, to what is
// wanted; none wanted deletes it.
Task<void> settle(DatabaseExecutor db, std::optional<AppNotification> existing, std::optional<Notice> wanted) {
  // Same kind: the row is kept. If its texts match too, nothing is written at all.
  if (existing && wanted && existing->kind == notificationKindStorage(wanted->kind)) {
    if (existing->title == wanted->title && existing->body == wanted->body && existing->route == wanted->route) {
      co_return;
    }
    // Names only the three texts, so the row's id and read time survive: a read notice whose title
    // changes stays read.
    const AppNotificationsCompanion changes{.title = wanted->title, .body = wanted->body, .route = wanted->route};
    Task<int> updating = db.update(appNotifications(), changes, appNotifications().id.equals(existing->id));
    co_await std::move(updating);
    co_return;
  }
  // Reached when the kind differs, when none is wanted or when none is stored. For a changed kind
  // the old row goes before the new one is inserted, so the key never has two rows, and the
  // replacement is unread again.
  if (existing) {
    Task<int> deleting = db.deleteWhere(appNotifications(), appNotifications().id.equals(existing->id));
    co_await std::move(deleting);
  }
  if (!wanted) co_return;
  const AppNotificationsCompanion record = recordOf(*wanted);
  Task<std::int64_t> inserting = db.insert(appNotifications(), record);
  co_await std::move(inserting);
}

// The key is read from wanted before wanted is moved on, so these steps can't be swapped.
Task<void> settleKey(Transaction tx, Notice wanted) {
  Task<std::optional<AppNotification>> reading =
      tx.select(appNotifications()).where(appNotifications().dedupeKey.equals(wanted.dedupeKey)).getSingleOrNull();
  std::optional<AppNotification> existing = co_await std::move(reading);
  Task<void> settling = settle(tx, std::move(existing), std::move(wanted));
  co_await std::move(settling);
}

// The ids sorted, without repeats, in reads of kItemsPerRead.
std::vector<std::vector<std::int64_t>> chunksOf(std::vector<std::int64_t> ids) {
  // unique() drops only neighbouring repeats, so the sort has to come first: 7, 3, 7 becomes 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<std::vector<std::int64_t>> chunks;
  // 1200 distinct ids give chunks of 500, 500 and 200; no ids give no chunks.
  for (std::size_t first = 0; first < ids.size(); first += kItemsPerRead) {
    const auto from = ids.begin() + static_cast<std::ptrdiff_t>(first);
    chunks.emplace_back(from, from + static_cast<std::ptrdiff_t>(std::min(kItemsPerRead, ids.size() - first)));
  }
  return chunks;
}

// The stock rule for the items of ids, as found in the same transaction; an id
// missing from found is an item that is gone. The items outlive the call.
Task<void> settleChunk(Transaction tx, std::vector<std::int64_t> ids, std::map<std::int64_t, const Item*> found) {
  // keys[i] belongs to ids[i]; the loop below relies on the two staying in step.
  std::vector<QString> keys;
  keys.reserve(ids.size());
  for (const std::int64_t id : ids) keys.push_back(AppNotifier::stockKey(id));
  Task<std::vector<AppNotification>> readingNotices = tx.select(appNotifications()).where(appNotifications().dedupeKey.isIn(keys)).get();
  std::map<QString, AppNotification> existing;
  for (AppNotification& notice : co_await std::move(readingNotices)) {
    // The key can be dereferenced because the query matched it against a list, which a null never
    // satisfies.
    existing.emplace(*notice.dedupeKey, std::move(notice));
  }

  std::vector<AppNotificationsCompanion> fresh;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto item = found.find(ids[i]);
    // An item that is gone wants no notice, so settle() deletes the one it may still have.
    std::optional<Notice> wanted = item == found.end() ? std::nullopt : stockNoticeSource.noticeOf(*item->second);
    const auto notice = existing.find(keys[i]);
    // With nothing stored there is nothing to compare or delete, so a wanted notice is only
    // collected for the batch at the end. Stored ones are settled one by one.
    if (notice == existing.end()) {
      if (wanted) fresh.push_back(recordOf(*wanted));
      continue;
    }
    Task<void> settling = settle(tx, notice->second, std::move(wanted));
    co_await std::move(settling);
  }
  if (fresh.empty()) co_return;
  Task<void> inserting =
      tx.batch([fresh = std::move(fresh)](Batch& batch) { batch.insertAll(appNotifications(), fresh); });
  co_await std::move(inserting);
}

Task<void> checkItemsIn(Transaction tx, std::vector<std::int64_t> itemIds) {
  for (std::vector<std::int64_t>& chunk : chunksOf(std::move(itemIds))) {
    Task<std::vector<Item>> readingItems = tx.select(items()).where(items().id.isIn(chunk)).get();
    // found points into this vector, so it has to stay alive and unchanged until settleChunk() has
    // finished.
    const std::vector<Item> read = co_await std::move(readingItems);
    std::map<std::int64_t, const Item*> found;
    for (const Item& item : read) found.emplace(item.id, &item);
    Task<void> settling = settleChunk(tx, std::move(chunk), std::move(found));
    co_await std::move(settling);
  }
}

// The shared pointer sits in the coroutine's frame and keeps the items alive across every wait,
// since byId and found only point into them.
Task<void> checkWrittenIn(Transaction tx, std::shared_ptr<const std::vector<Item>> written) {
  std::vector<std::int64_t> ids;
  ids.reserve(written->size());
  std::map<std::int64_t, const Item*> byId;
  for (const Item& item : *written) {
    ids.push_back(item.id);
    // For an item written twice the last entry counts: with stock 9 and then 2, the rule sees 2.
    byId.insert_or_assign(item.id, &item);
  }
  for (std::vector<std::int64_t>& chunk : chunksOf(std::move(ids))) {
    std::map<std::int64_t, const Item*> found;
    // Moves the map entry over without copying. chunksOf() left each id in one chunk only, so
    // every extract finds its entry.
    for (const std::int64_t id : chunk) found.insert(byId.extract(id));
    Task<void> settling = settleChunk(tx, std::move(chunk), std::move(found));
    co_await std::move(settling);
  }
}

// Only the items that may want a notice are read; any other stock notice is
// left unsettled below and deleted with those of items that are gone.
Task<void> scanIn(Transaction tx) {
  Task<std::vector<Item>> readingItems = tx.select(items()).where(stockNoticeSource.mayWantNotice()).get();
  const std::vector<Item> all = co_await std::move(readingItems);
  Task<std::vector<AppNotification>> readingNotices =
      tx.select(appNotifications()).where(appNotifications().dedupeKey.like(kStockKeyPrefix + QLatin1Char('%'))).get();
  std::vector<AppNotification> stockNotices = co_await std::move(readingNotices);

  // LIKE ignores letter case; stock keys are written in lower case only.
  std::map<QString, AppNotification> unsettled;
  for (AppNotification& notice : stockNotices) {
    if (notice.dedupeKey->startsWith(kStockKeyPrefix)) unsettled.emplace(*notice.dedupeKey, std::move(notice));
  }
  for (const Item& item : all) {
    std::optional<AppNotification> existing;
    // Taking the notice out of the map marks it as settled; one left in would be deleted at the
    // end.
    if (auto found = unsettled.find(AppNotifier::stockKey(item.id)); found != unsettled.end()) {
      existing = std::move(found->second);
      unsettled.erase(found);
    }
    // mayWantNotice() is only a first selection. An item it lets through may still want none, and
    // then a stored notice is deleted.
    Task<void> settling = settle(tx, std::move(existing), stockNoticeSource.noticeOf(item));
    co_await std::move(settling);
  }

  // What is left belongs to items that want no notice or are gone.
  if (unsettled.empty()) co_return;
  std::vector<std::int64_t> orphans;
  for (const auto& [key, notice] : unsettled) orphans.push_back(notice.id);
  Task<int> deleting = tx.deleteWhere(appNotifications(), appNotifications().id.isIn(orphans));
  co_await std::move(deleting);
}

}  // namespace

// The notice is captured by value and copied again for settleKey(), so the transaction does not
// depend on this function's argument.
Task<void> AppNotifier::raise(DatabaseExecutor db, Notice notice) {
  // Read and write as one, so two raises of a new key never both insert it.
  Task<void> raising = db.transaction([notice](Transaction tx) { return settleKey(std::move(tx), notice); });
  co_await std::move(raising);
}

// A key without a notice matches no row, so resolving twice does no harm.
Task<void> AppNotifier::resolve(DatabaseExecutor db, QString dedupeKey) {
  Task<int> deleting = db.deleteWhere(appNotifications(), appNotifications().dedupeKey.equals(dedupeKey));
  co_await std::move(deleting);
}

QString AppNotifier::stockKey(std::int64_t itemId) { return kStockKeyPrefix + QString::number(itemId); }

// The item is read on db, apart from the write that follows. Pass the transaction that changed the
// stock, so both see the same state.
Task<void> AppNotifier::checkItemStock(DatabaseExecutor db, std::int64_t itemId) {
  Task<std::optional<Item>> reading = db.select(items()).where(items().id.equals(itemId)).getSingleOrNull();
  const std::optional<Item> item = co_await std::move(reading);
  // A missing item is treated like one that wants no notice, and its key is resolved.
  const std::optional<Notice> wanted = item ? stockNoticeSource.noticeOf(*item) : std::nullopt;
  if (!wanted) {
    Task<void> resolving = resolve(db, stockKey(itemId));
    co_await std::move(resolving);
    co_return;
  }
  Task<void> raising = raise(db, *wanted);
  co_await std::move(raising);
}

Task<void> AppNotifier::checkItemsStock(DatabaseExecutor db, std::vector<std::int64_t> itemIds) {
  // No ids, no transaction.
  if (itemIds.empty()) co_return;
  Task<void> checking = db.transaction([itemIds](Transaction tx) { return checkItemsIn(std::move(tx), itemIds); });
  co_await std::move(checking);
}

Task<void> AppNotifier::checkWrittenStock(DatabaseExecutor db, std::vector<Item> written) {
  if (written.empty()) co_return;
  // Moved into shared ownership so the callback and the coroutine it starts hold the same items
  // without copying the list.
  auto shared = std::make_shared<const std::vector<Item>>(std::move(written));
  Task<void> checking = db.transaction([shared](Transaction tx) { return checkWrittenIn(std::move(tx), shared); });
  co_await std::move(checking);
}

Task<void> AppNotifier::scanStock(DatabaseExecutor db) {
  Task<void> scanning = db.transaction([](Transaction tx) { return scanIn(std::move(tx)); });
  co_await std::move(scanning);
}

Task<void> AppNotifier::markRead(DatabaseExecutor db, std::int64_t id, QDateTime readAt) {
  const AppNotificationsCompanion changes{.readAt = readAt};
  // The null check is part of the update itself, so a second call matches no row and the first
  // time stands.
  Task<int> updating = db.update(appNotifications(), changes, appNotifications().id.equals(id) && appNotifications().readAt.isNull());
  co_await std::move(updating);
}

Task<void> AppNotifier::markAllRead(DatabaseExecutor db, QDateTime readAt) {
  const AppNotificationsCompanion changes{.readAt = readAt};
  Task<int> updating = db.update(appNotifications(), changes, appNotifications().readAt.isNull());
  co_await std::move(updating);
}

// Deletes the notice whether read or not. Nothing remembers the dismissal: if the condition still
// holds, the next raise or stock check of its key inserts a new, unread notice.
Task<void> AppNotifier::dismiss(DatabaseExecutor db, std::int64_t id) {
  Task<int> deleting = db.deleteWhere(appNotifications(), appNotifications().id.equals(id));
  co_await std::move(deleting);
}

Task<void> AppNotifier::clearRead(DatabaseExecutor db) {
  Task<int> deleting = db.deleteWhere(appNotifications(), appNotifications().readAt.isNotNull());
  co_await std::move(deleting);
}

}  // namespace morvado
