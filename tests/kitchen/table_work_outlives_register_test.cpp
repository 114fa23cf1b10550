// A register that ends while a table's work is under way: the work's next
// step still runs (its database answer arrives), as it does in a process that
// starts another register after it, and it touches nothing of the register
// that went. The sanitizer build reports any read of it. The register started
// next finds the table's order whole and the kitchen's record as it was.
#include "kitchen/table_register_fixture.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_order_autosave.h"

#include <functional>

namespace morvado::testing {
namespace {

class TableWorkOutlivesRegisterTest : public TableRegisterTest {
 protected:
  // Ends the register (its screens first, as the window does) with the work that
  // `start` spawned still waiting, lets that work run to its end, then starts the
  // next register on the same folder.
  void endRegisterWhile(const std::function<void()>& start) {
    settle();
    const std::size_t before = spawnedTasksRunning();
    start();
    ASSERT_GT(spawnedTasksRunning(), before) << "nothing was under way when the register ended";
    host.reset();
    container.reset();
    ASSERT_EVENTUALLY(spawnedTasksRunning() <= before);
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(
        printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    await(container->read(preferencesProvider)->load());
  }
};

TEST_F(TableWorkOutlivesRegisterTest, TheAutosavesWriteOfATablesCartStopsWhenTheRegisterEndsUnderIt) {
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}});
  clock->advance(TableOrderAutosave::kDelay);
  ASSERT_EVENTUALLY_EQ(linesOf(sessionLines(QStringLiteral("t1"))), QStringList{"Tea 2"});
  fill({{.item = tea, .quantity = 3}});
  endRegisterWhile([this] { clock->advance(TableOrderAutosave::kDelay); });
  // One write or the other, whole: never an emptied or lost order.
  const QStringList stored = linesOf(sessionLines(QStringLiteral("t1")));
  EXPECT_TRUE(stored == QStringList{"Tea 2"} || stored == QStringList{"Tea 3"}) << stored.join(", ").toStdString();
}

TEST_F(TableWorkOutlivesRegisterTest, ATableBillAndItsKitchenTicketStopWhenTheRegisterEndsUnderThem) {
  bill(QStringLiteral("t2"));
  fill({{.item = dosa, .quantity = 1}});
  bill(std::nullopt);  // back at the counter: the table's order is only in its session
  const std::size_t jobsBefore = kitchenJobs();
  endRegisterWhile([this] { startTableBill(QStringLiteral("t2")); });
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t2"))), QStringList{"Dosa 1"});
  // Whatever the kitchen did not get is still to send: the next send prints it once.
  const bool kitchenHadIt = kitchenJobs() > jobsBefore;
  const std::optional<std::int64_t> kot = await(tables()->sendKot(QStringLiteral("t2"), std::nullopt));
  EXPECT_EQ(kot.has_value(), !kitchenHadIt);
  EXPECT_EQ(kitchenJobs(), jobsBefore + 1);
}

}  // namespace
}  // namespace morvado::testing
