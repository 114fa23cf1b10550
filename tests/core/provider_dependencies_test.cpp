// How a change travels through providers that depend on each other, and in
// what order their values go.
#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace morvado {
namespace {

// Shared by the dispose callbacks and the repository's destructor, so it records the order across
// both. The teardown test clears it before building anything.
std::vector<std::string> events;

struct Database {
  bool open = true;
};

// The two moments at which a repository can write its last data: from a dispose callback, or when
// its last owner lets go.
enum class Flush { OnDispose, WhenDestroyed };

struct Repository {
  // Shared ownership keeps the object readable after it is closed, so a flush that comes too late
  // shows up as a different text instead of touching freed memory.
  std::shared_ptr<Database> database;
  Flush flushes;
  Repository(std::shared_ptr<Database> used, Flush when) : database(std::move(used)), flushes(when) {}
  ~Repository() {
    if (flushes == Flush::WhenDestroyed) flush();
  }
  void flush() const { events.push_back(database->open ? "repository flushed" : "repository flushed to a closed database"); }
};

const Provider<std::shared_ptr<Database>> databaseProvider{"databaseProvider", [](Ref& ref) {
  auto database = std::make_shared<Database>();
  // Closing only marks the object and logs it. The callback owns a share, so the database exists
  // at least until the callback has run.
  ref.onDispose([database] {
    database->open = false;
    events.push_back("database closed");
  });
  return database;
}};

std::shared_ptr<Repository> openRepository(Ref& ref, std::shared_ptr<Database> database, Flush flushes) {
  auto repository = std::make_shared<Repository>(std::move(database), flushes);
  // The callback owns a share of the repository too. For the other mode nothing is registered, and
  // the flush waits for the destructor.
  if (flushes == Flush::OnDispose) ref.onDispose([repository] { repository->flush(); });
  return repository;
}

const Provider<std::shared_ptr<Repository>> watchingRepositoryProvider{
    "watchingRepositoryProvider",
    [](Ref& ref) { return openRepository(ref, ref.watch(databaseProvider), Flush::OnDispose); }};

// Reads the database instead of watching it. Even so, the database may only be closed after this
// repository has flushed.
const Provider<std::shared_ptr<Repository>> readingRepositoryProvider{
    "readingRepositoryProvider",
    [](Ref& ref) { return openRepository(ref, ref.read(databaseProvider), Flush::OnDispose); }};

// No dispose callback flushes here, so the order holds only if the container lets go of the
// repository itself before it runs the database's callback.
const Provider<std::shared_ptr<Repository>> flushingWhenDestroyedRepositoryProvider{
    "flushingWhenDestroyedRepositoryProvider",
    [](Ref& ref) { return openRepository(ref, ref.watch(databaseProvider), Flush::WhenDestroyed); }};

struct TeardownCase {
  const char* name;
  // Points at a namespace-scope provider, so the address stays valid for as long as the
  // parameterized tests run.
  const Provider<std::shared_ptr<Repository>>* repository;
  bool invalidateDatabase;
};

class DependentsGoFirst : public ::testing::TestWithParam<TeardownCase> {};

TEST_P(DependentsGoFirst, ARepositoryIsDisposedBeforeItsDatabase) {
  events.clear();
  {
    ProviderContainer container;
    // Building the repository also builds the database. The returned pointer is dropped at once,
    // so the test keeps no share that would delay the destructor.
    container.read(*GetParam().repository);
    // Invalidating the database must take its watcher down first. The exact match below also shows
    // that the container's end does not dispose either of them a second time.
    if (GetParam().invalidateDatabase) container.invalidate(databaseProvider);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"repository flushed", "database closed"}));
}

INSTANTIATE_TEST_SUITE_P(Teardown, DependentsGoFirst,
                         ::testing::Values(TeardownCase{"containerGoesWithAWatcher", &watchingRepositoryProvider, false},
                                           TeardownCase{"containerGoesWithAReader", &readingRepositoryProvider, false},
                                           TeardownCase{"containerGoesWithAValueThatFlushesWhenDestroyed",
                                                        &flushingWhenDestroyedRepositoryProvider, false},
                                           TeardownCase{"databaseInvalidated", &watchingRepositoryProvider, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// price → net → total and price → tax → taxWithFee → total: two paths of unequal length.
int totalBuilds = 0;

const StateProvider<int> priceProvider{"priceProvider", [](Ref&) { return 1; }};
const Provider<int> netProvider{"netProvider", [](Ref& ref) { return ref.watch(priceProvider) * 10; }};
const Provider<int> taxProvider{"taxProvider", [](Ref& ref) { return ref.watch(priceProvider) * 100; }};
const Provider<int> taxWithFeeProvider{"taxWithFeeProvider", [](Ref& ref) { return ref.watch(taxProvider) + 1; }};
const Provider<std::pair<int, int>> totalProvider{"totalProvider", [](Ref& ref) {
  ++totalBuilds;
  return std::pair{ref.watch(netProvider), ref.watch(taxWithFeeProvider)};
}};

// For price p the net is 10p and the tax with fee is 100p + 1, so net times 10 plus 1 must equal
// the second number. Price 2 gives 20 and 201; a stale 101 beside 20 would fail.
bool consistent(const std::pair<int, int>& total) { return total.first * 10 + 1 == total.second; }

TEST(ProviderChange, EachDependentIsRebuiltOnceAndNoListenerSeesAMixOfOldAndNew) {
  totalBuilds = 0;
  ProviderContainer container;
  std::vector<std::pair<int, int>> totalsHeard;
  Subscription onTotal =
      container.listen(totalProvider, [&](const std::pair<int, int>& total) { totalsHeard.push_back(total); });
  std::vector<std::pair<int, int>> seenFromNet;
  Subscription onNet = container.listen(netProvider, [&](int net) {
    // Reads the other branch and the total from inside a listener, while the change is still being
    // reported. Both must already be new. Two changes with two pairs each give the four entries
    // checked below.
    seenFromNet.emplace_back(net, container.read(taxWithFeeProvider));
    seenFromNet.push_back(container.read(totalProvider));
  });
  Subscription onTax = container.listen(taxProvider, [](int) {});
  ASSERT_EQ(totalBuilds, 1);

  container.notifier(priceProvider)->set(2);
  container.notifier(priceProvider)->set(3);

  // One build on first listening and one per price change. Rebuilding once for each path to the
  // total would give more.
  EXPECT_EQ(totalBuilds, 3);
  EXPECT_EQ(totalsHeard, (std::vector<std::pair<int, int>>{{20, 201}, {30, 301}}));
  ASSERT_EQ(seenFromNet.size(), 4u);
  for (const auto& seen : seenFromNet) EXPECT_TRUE(consistent(seen)) << seen.first << " with " << seen.second;
}

const StateProvider<int> tablesToSeatProvider{"tablesToSeatProvider", [](Ref&) { return 2; }};
const Provider<int> seatCountProvider{"seatCountProvider", [](Ref& ref) {
  const int tables = ref.watch(tablesToSeatProvider);
  // Zero tables makes this builder throw, and the label that watches it fails with the same error,
  // while the plain tables label has nothing to do with it.
  if (tables == 0) throw std::runtime_error("no tables to seat");
  return tables * 4;
}};
const Provider<QString> seatLabelProvider{
    "seatLabelProvider", [](Ref& ref) { return QStringLiteral("%1 seats").arg(ref.watch(seatCountProvider)); }};
const Provider<QString> tablesLabelProvider{
    "tablesLabelProvider", [](Ref& ref) { return QStringLiteral("%1 tables").arg(ref.watch(tablesToSeatProvider)); }};

TEST(ProviderChange, AFailingRebuildStaysWithItsProviderAndTheOthersUpdate) {
  ProviderContainer container;
  std::vector<std::string> heard;
  auto hear = [&](const QString& label) { heard.push_back(label.toStdString()); };
  Subscription onSeats = container.listen(seatLabelProvider, hear);
  Subscription onTables = container.listen(tablesLabelProvider, hear);

  ::testing::internal::CaptureStdout();
  // The failure must not escape through the setter. It goes to the log on standard output, which
  // is captured around this call.
  EXPECT_NO_THROW(container.notifier(tablesToSeatProvider)->set(0));
  const std::string log = ::testing::internal::GetCapturedStdout();

  // A listener is not called for a rebuild that failed, so the seats listener stays silent while
  // the tables listener hears its new label.
  EXPECT_EQ(heard, std::vector<std::string>{"0 tables"});
  // Reading a failed provider throws the builder's error to the reader, also through a provider
  // that only watches the failed one.
  EXPECT_THROW(container.read(seatCountProvider), std::runtime_error);
  EXPECT_THROW(container.read(seatLabelProvider), std::runtime_error);
  EXPECT_NE(log.find("seatLabelProvider"), std::string::npos) << log;
  EXPECT_NE(log.find("no tables to seat"), std::string::npos) << log;

  // The failed providers still follow what they watch.
  heard.clear();
  container.notifier(tablesToSeatProvider)->set(3);
  EXPECT_EQ(container.read(seatCountProvider), 12);
  // The two labels do not depend on each other, so the test sorts them rather than fix the order
  // in which their listeners are called. Three tables give 3 * 4 = 12 seats.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"12 seats", "3 tables"}));
}

// The lambda may name the constant it initializes because its body runs only on a read, after the
// constant exists.
const Provider<int> selfWatchingProvider{
    "selfWatchingProvider", [](Ref& ref) { return ref.watch(selfWatchingProvider) + 1; }, Disposal::AutoDispose};

TEST(ProviderChange, AProviderWatchingItselfFailsAndStillGoesOnceUnused) {
  ProviderContainer container;
  std::string error;
  try {
    container.read(selfWatchingProvider);
  } catch (const std::logic_error& caught) {
    error = caught.what();
  }
  EXPECT_EQ(error, "Provider selfWatchingProvider depends on itself");
  // The drop of an unused value waits for the event loop, and a provider whose build failed must
  // go the same way.
  QCoreApplication::processEvents();
  EXPECT_FALSE(container.exists(selfWatchingProvider));
}

}  // namespace
}  // namespace morvado
