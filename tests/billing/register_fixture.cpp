/*
 * Runs the register's container on a temporary folder and lets a test hold the database worker
 * inside a chosen statement. start() installs the recorder of WorkerPause as the connection's
 * statement trace, which is how a statement comes to be held. Both restart and teardown settle
 * outstanding work before they drop the container.
 */
#include "billing/register_fixture.h"

#include "core/database/generated/categories_table.h"

#include <QCoreApplication>

namespace morvado::testing {

void WorkerPause::arm(QString marker) {
  std::lock_guard lock(shared_->mutex);
  shared_->marker = std::move(marker);
  shared_->reached = false;
}

bool WorkerPause::reached() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->reached;
}

// The empty marker is what the held worker waits for, so it is cleared under the lock before the
// notify.
void WorkerPause::release() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->marker.clear();
  }
  shared_->released.notify_all();
}

// The function holds its own reference to the shared state, so it may outlive the WorkerPause.
// While it waits the mutex is free, which lets reached() and release() run on the test's thread.
std::function<void(const QString&)> WorkerPause::recorder() {
  return [shared = shared_](const QString& statement) {
    std::unique_lock lock(shared->mutex);
    if (shared->marker.isEmpty() || !statement.contains(shared->marker)) return;
    shared->reached = true;
    shared->released.wait(lock, [&shared] { return shared->marker.isEmpty(); });
  };
}

RegisterTest::RegisterTest() { start(); }

RegisterTest::~RegisterTest() {
  // Must come first: settle() awaits a statement, and a worker still held would never answer it.
  databasePause.release();
  settle();
  settle();
  container.reset();
}

void RegisterTest::start() {
  std::vector<ProviderOverride> overrides = folder.overrides();
  overrides.push_back(clockProvider.overrideWithValue(clock));
  overrides.push_back(appDatabaseProvider.overrideWith([this](Ref& ref) {
    LazyConnection connection = openConnection(ref.watch(appPathsProvider));
    connection.statementTrace = databasePause.recorder();
    return std::make_shared<AppDatabase>(std::move(connection));
  }));
  container = std::make_unique<ProviderContainer>(std::move(overrides));
  await(container->read(preferencesProvider)->load());
  QCoreApplication::processEvents();
}

void RegisterTest::restart() {
  settle();
  container.reset();
  start();
}

Item RegisterTest::insertItem(const NewItem& item) {
  std::shared_ptr<AppDatabase> db = database();
  // Each call inserts another category row, so two items never share one.
  const std::int64_t category =
      await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Main"))));
  const std::int64_t id = await(db->insert(db->items(), ItemsCompanion::insert(item.name, category, item.price,
                                                                               {.taxPercent = item.taxPercent,
                                                                                .stockQty = item.stockQty,
                                                                                .sellUnit = item.sellUnit,
                                                                                .costPrice = item.costPrice})));
  return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle());
}

void RegisterTest::settle() {
  if (!container) return;
  std::shared_ptr<AppDatabase> db = database();
  // Statements and preference writes run in the order issued, so these answer after every earlier one.
  if (!db->isClosed()) await(db->select(db->categories()).limit(1).get());
  await(container->read(preferencesProvider)->remove(QStringLiteral("register_test_barrier")));
  QCoreApplication::processEvents();
}

}  // namespace morvado::testing
