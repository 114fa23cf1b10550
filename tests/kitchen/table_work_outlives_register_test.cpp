// A register that ends while a table's work is under way: the work's next
// step still runs (its database answer arrives), as it does in a process that
// starts another register after it, and it touches nothing of the register
// that went. The sanitizer build reports any read of it.
#include "kitchen/table_register_fixture.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_order_autosave.h"

#include <functional>

namespace morvado::testing {
namespace {

class TableWorkOutlivesRegisterTest : public TableRegisterTest {
 protected:
  // Ends the register (its screens first, as the window does) with the work that
  // `start` spawned still waiting, then lets that work run to its end.
  void endRegisterWhile(const std::function<void()>& start) {
    settle();
    const std::size_t before = spawnedTasksRunning();
    start();
    ASSERT_GT(spawnedTasksRunning(), before) << "nothing was under way when the register ended";
    host.reset();
    container.reset();
    ASSERT_EVENTUALLY(spawnedTasksRunning() <= before);
  }
};

TEST_F(TableWorkOutlivesRegisterTest, TheAutosavesWriteOfATablesCartStopsWhenTheRegisterEndsUnderIt) {
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}});
  endRegisterWhile([this] { clock->advance(TableOrderAutosave::kDelay); });
}

TEST_F(TableWorkOutlivesRegisterTest, ATableBillAndItsKitchenTicketStopWhenTheRegisterEndsUnderThem) {
  bill(QStringLiteral("t2"));
  fill({{.item = dosa, .quantity = 1}});
  bill(std::nullopt);  // back at the counter: the table's order is only in its session
  endRegisterWhile([this] { startTableBill(QStringLiteral("t2")); });
}

}  // namespace
}  // namespace morvado::testing
