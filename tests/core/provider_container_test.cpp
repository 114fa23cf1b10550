/*
 * Runs a provider container through the life of its values: a builder callback makes a value on
 * first read, later reads share it, and invalidation, disuse or the container's end drops it.
 * Builders of the service values count their builds and disposals in one shared counter, which the
 * fixture resets before each test. Auto-dispose values are dropped on a later turn of the event
 * loop, so tests drain that loop before asking whether a value still exists. The later tests drive
 * futures and streams by hand and check providers made per argument.
 */
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/state_notifier.h"
#include "core/providers/stream_provider.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

struct Counter {
  int builds = 0;
  int disposals = 0;
};

// Global because the service builders are captureless lambdas in namespace-scope constants. Any
// test that reads those providers changes it, so expected counts hold only from a fresh reset.
Counter counter;

struct Service {
  int generation;
};

// The build count is raised before it is copied into the service, so the first service has
// generation 1 and a rebuilt one has 2. That is how a test tells a rebuild from a cached value.
const Provider<std::shared_ptr<Service>> keptServiceProvider{"keptServiceProvider", [](Ref& ref) {
  ++counter.builds;
  ref.onDispose([] { ++counter.disposals; });
  return std::make_shared<Service>(Service{counter.builds});
}};

const Provider<std::shared_ptr<Service>> autoServiceProvider{
    "autoServiceProvider",
    [](Ref& ref) {
      ++counter.builds;
      ref.onDispose([] { ++counter.disposals; });
      return std::make_shared<Service>(Service{counter.builds});
    },
    Disposal::AutoDispose};

const StateProvider<int> tableCountProvider{"tableCountProvider", [](Ref&) { return 4; }};

const Provider<QString> tableLabelProvider{
    "tableLabelProvider", [](Ref& ref) { return QStringLiteral("%1 tables").arg(ref.watch(tableCountProvider)); }};

class PrinterNotifier : public StateNotifier<QString> {
 public:
  PrinterNotifier() : StateNotifier(QStringLiteral("disconnected")) {}
  void connectTo(const QString& name) { setState(name); }
};

const StateNotifierProvider<PrinterNotifier> printerProvider{
    "printerProvider", [](Ref&) { return std::make_shared<PrinterNotifier>(); }};

// Delivers events already posted, then lets the loop handle whatever is still pending. It does not
// wait for other threads, so a result computed in the background needs a polling check instead.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

class ProviderContainerTest : public ::testing::Test {
 protected:
  void SetUp() override { counter = {}; }
};

TEST_F(ProviderContainerTest, KeepAliveValueIsBuiltOnceAndInvalidateGivesAFreshOne) {
  ProviderContainer container;
  auto first = container.read(keptServiceProvider);
  EXPECT_EQ(container.read(keptServiceProvider), first);
  settle();
  EXPECT_EQ(container.read(keptServiceProvider), first);

  // Disposal happens inside this call: the count is checked right after it, with no turn of the
  // event loop between. The new value is built by the next read.
  container.invalidate(keptServiceProvider);
  EXPECT_EQ(counter.disposals, 1);
  auto second = container.read(keptServiceProvider);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->generation, 2);
  EXPECT_EQ(first->generation, 1);  // an old holder keeps a whole object
}

TEST_F(ProviderContainerTest, AutoDisposeDropsTheValueOnceNothingListens) {
  ProviderContainer container;
  {
    // The subscription ends with this block, which is what leaves the value without a listener.
    // The settle inside the block shows that the drop does not happen while someone listens.
    Subscription listening = container.listen(autoServiceProvider, [](const auto&) {});
    settle();
    EXPECT_EQ(counter.disposals, 0);
    EXPECT_TRUE(container.exists(autoServiceProvider));
  }
  settle();
  EXPECT_EQ(counter.disposals, 1);
  EXPECT_FALSE(container.exists(autoServiceProvider));

  // Read without a listener: kept for this turn, gone at the next.
  auto fresh = container.read(autoServiceProvider);
  EXPECT_EQ(fresh->generation, 2);
  settle();
  EXPECT_FALSE(container.exists(autoServiceProvider));
}

TEST_F(ProviderContainerTest, KeepAliveLinkHoldsAnAutoDisposeValue) {
  // Declared before the provider and the container because the builder writes into it by
  // reference. While the link is held, the value outlives turns in which nothing listens.
  Subscription link;
  const Provider<int> pinned{"pinned", [&link](Ref& ref) {
                               link = ref.keepAlive();
                               return 7;
                             },
                             Disposal::AutoDispose};
  ProviderContainer container;
  EXPECT_EQ(container.read(pinned), 7);
  settle();
  EXPECT_TRUE(container.exists(pinned));
  link.cancel();
  settle();
  EXPECT_FALSE(container.exists(pinned));
}

TEST_F(ProviderContainerTest, WatchersAreRebuiltWhenWhatTheyWatchChanges) {
  ProviderContainer container;
  std::vector<QString> heard;
  // Listening does not report the value already there, so "4 tables" is never heard, only the two
  // later labels.
  Subscription listening = container.listen(tableLabelProvider, [&](const QString& label) { heard.push_back(label); });
  EXPECT_EQ(container.read(tableLabelProvider), "4 tables");

  container.notifier(tableCountProvider)->set(6);
  container.notifier(tableCountProvider)->set(6);  // same value: no change
  // The function is given the current value: 6 becomes 7, and the label is rebuilt to "7 tables"
  // without being read.
  container.notifier(tableCountProvider)->update([](int n) { return n + 1; });

  EXPECT_EQ(heard, (std::vector<QString>{"6 tables", "7 tables"}));
}

TEST_F(ProviderContainerTest, NotifierStateReachesListenersAndAListenerMayStopItself) {
  ProviderContainer container;
  std::vector<QString> states;
  Subscription first;
  // The callback cancels its own subscription while it is being called, so the notifier must cope
  // with a listener leaving in the middle of a round. The variable is declared first so that the
  // callback can refer to it.
  first = container.listen(printerProvider, [&](const QString& state) {
    states.push_back(state);
    first.cancel();
  });
  int secondCalls = 0;
  // The final true asks for a call with the current state at once. That call plus one for each of
  // the two connections makes the three expected below.
  Subscription second = container.listen(printerProvider, [&](const QString&) { ++secondCalls; }, true);

  container.notifier(printerProvider)->connectTo("TVS RP3160");
  container.notifier(printerProvider)->connectTo("Epson");

  EXPECT_EQ(states, std::vector<QString>{"TVS RP3160"});
  EXPECT_EQ(secondCalls, 3);
  EXPECT_EQ(container.read(printerProvider), "Epson");
}

TEST_F(ProviderContainerTest, OverridesReplaceHowAValueIsBuilt) {
  // The given value stands in for the builder, so the build count stays at 0 and the generation is
  // 99 rather than 1.
  ProviderContainer container({keptServiceProvider.overrideWithValue(std::make_shared<Service>(Service{99}))});
  EXPECT_EQ(container.read(keptServiceProvider)->generation, 99);
  EXPECT_EQ(counter.builds, 0);
}

TEST_F(ProviderContainerTest, FutureProviderGoesFromLoadingToDataAndKeepsDataWhileReloading) {
  // Each build adds one completer, so index 0 answers the first load and index 1 the reload. The
  // builder holds the list by reference, so the list is declared before the provider and the
  // container.
  std::vector<Completer<int>> computations;
  const FutureProvider<int> statsProvider{"statsProvider", [&computations](Ref&) {
    computations.emplace_back();
    return computations.back().task();
  }};
  ProviderContainer container;
  std::vector<bool> loadingSeen;
  Subscription listening =
      container.listen(statsProvider, [&](const AsyncValue<int>& value) { loadingSeen.push_back(value.isLoading()); });
  EXPECT_TRUE(container.read(statsProvider).isLoading());
  computations.at(0).complete(10);
  EXPECT_EQ(container.read(statsProvider).valueOr(-1), 10);

  // The reload is loading and still carries the old 10, so a screen can go on showing data. Only
  // completing the second computation replaces it with 20.
  container.invalidate(statsProvider);
  EXPECT_TRUE(container.read(statsProvider).isLoading());
  EXPECT_EQ(container.read(statsProvider).valueOr(-1), 10);
  computations.at(1).complete(20);
  EXPECT_EQ(container.read(statsProvider).valueOr(-1), 20);
  EXPECT_FALSE(container.read(statsProvider).isLoading());
  // The first loading state came with the subscription and is not reported. What is heard is data
  // 10, the reload that carries 10, then data 20.
  EXPECT_EQ(loadingSeen, (std::vector<bool>{false, true, false}));
}

TEST_F(ProviderContainerTest, FutureProviderCarriesTheError) {
  const FutureProvider<int> failing{"failing", [](Ref&) {
    // The exception is thrown in background work and arrives later, so the test polls for the
    // error instead of reading it once.
    return runInBackground([]() -> int { throw std::runtime_error("no network"); });
  }};
  ProviderContainer container;
  Subscription listening = container.listen(failing, [](const auto&) {});
  ASSERT_EVENTUALLY(container.read(failing).hasError());
  EXPECT_EQ(container.read(failing).errorText(), "no network");
}

TEST_F(ProviderContainerTest, StreamProviderFollowsItsStreamAndStopsListeningWhenDisposed) {
  Broadcaster<int> source;
  const StreamProvider<int> liveCountProvider{"liveCountProvider", [&source](Ref&) { return source.stream(); },
                                              Disposal::AutoDispose};
  ProviderContainer container;
  {
    Subscription listening = container.listen(liveCountProvider, [](const auto&) {});
    EXPECT_TRUE(container.read(liveCountProvider).isLoading());
    source.publish(3);
    EXPECT_EQ(container.read(liveCountProvider).valueOr(0), 3);
    source.publishError(std::make_exception_ptr(std::runtime_error("query failed")));
    EXPECT_TRUE(container.read(liveCountProvider).hasError());
    // An error keeps the last data beside it. The fallback 0 differs from 3, so losing the data
    // would show.
    EXPECT_EQ(container.read(liveCountProvider).valueOr(0), 3);
    EXPECT_EQ(source.listenerCount(), 1);
  }
  settle();
  EXPECT_EQ(source.listenerCount(), 0);
}

TEST_F(ProviderContainerTest, FamilyGivesOneProviderPerArgument) {
  const ProviderFamily<std::optional<int>, Provider<QString>> categoryTitle{
      "categoryTitle", [](Ref&, const std::optional<int>& id) {
        return id ? QStringLiteral("Category %1").arg(*id) : QStringLiteral("All");
      }};
  // Comparing addresses shows that equal arguments give the same provider object, not merely an
  // equal one. An absent id is an argument of its own.
  EXPECT_EQ(&categoryTitle(3), &categoryTitle(3));
  EXPECT_NE(&categoryTitle(3), &categoryTitle(std::nullopt));
  ProviderContainer container;
  EXPECT_EQ(container.read(categoryTitle(3)), "Category 3");
  EXPECT_EQ(container.read(categoryTitle(std::nullopt)), "All");
}

// A bill id that counts its live copies, to see whether a family still holds one.
struct CountedBillId {
  // Goes up in both constructors and down in the destructor. Declaring the copy constructor leaves
  // the type without a move constructor, so a move also runs the copy and is counted.
  static inline int liveCopies = 0;
  int id;
  explicit CountedBillId(int value) : id(value) { ++liveCopies; }
  CountedBillId(const CountedBillId& other) : id(other.id) { ++liveCopies; }
  ~CountedBillId() { --liveCopies; }
  bool operator<(const CountedBillId& other) const { return id < other.id; }
};

TEST_F(ProviderContainerTest, AutoDisposeFamilyMembersGoOnceUnused) {
  const ProviderFamily<CountedBillId, Provider<QString>> billTitle{
      "billTitle", [](Ref&, const CountedBillId& bill) { return QStringLiteral("Bill %1").arg(bill.id); },
      Disposal::AutoDispose};
  ProviderContainer container;
  Subscription listening = container.listen(billTitle(CountedBillId(7)), [](const QString&) {});
  // Fifty members are read with nobody listening, so the next settle should drop them while bill 7
  // stays.
  for (int id = 100; id < 150; ++id) EXPECT_EQ(container.read(billTitle(CountedBillId(id))), QStringLiteral("Bill %1").arg(id));
  settle();
  EXPECT_GT(CountedBillId::liveCopies, 0);  // bill 7 is still listened to
  EXPECT_EQ(&billTitle(CountedBillId(7)), &billTitle(CountedBillId(7)));
  EXPECT_TRUE(container.exists(billTitle(CountedBillId(7))));

  listening.cancel();
  settle();
  // The temporaries in the test die with their own statements, so any copy left here would be one
  // still held for bill 7 or for one of the fifty others.
  EXPECT_EQ(CountedBillId::liveCopies, 0);
  EXPECT_EQ(container.read(billTitle(CountedBillId(7))), "Bill 7");
}

// Counts the jobs posted to the event loop as they run.
class PostedJobCounter : public QObject {
 public:
  int count = 0;
  // Qt delivers queued calls as MetaCall events. Returning false passes the event on, so counting
  // does not stop the job from running.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

TEST_F(ProviderContainerTest, ManyReadsInOneTurnLeaveOneDisposeCheck) {
  ProviderContainer container;
  // Drains earlier work first, so that only jobs caused by the hundred reads are counted.
  settle();
  PostedJobCounter jobs;
  // A filter on the application object sees events for all objects in its thread, so the test need
  // not know which object receives the check.
  QCoreApplication::instance()->installEventFilter(&jobs);
  for (int i = 0; i < 100; ++i) container.read(autoServiceProvider);
  settle();
  QCoreApplication::instance()->removeEventFilter(&jobs);
  EXPECT_EQ(jobs.count, 1);
  EXPECT_FALSE(container.exists(autoServiceProvider));
}

TEST_F(ProviderContainerTest, DestroyingTheContainerDisposesEverythingAndOutlivingSubscriptionsAreHarmless) {
  // Lives outside the block so that its cancel runs when the container is already gone.
  Subscription outliving;
  {
    ProviderContainer container;
    container.read(keptServiceProvider);
    outliving = container.listen(printerProvider, [](const QString&) {});
  }
  EXPECT_EQ(counter.disposals, 1);
  outliving.cancel();
}

}  // namespace
}  // namespace morvado
