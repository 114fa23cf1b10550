/*
 * Tests that reads through reports() and reportsBeside() go on beside a busy writer and beside
 * each other, fail on writes, stop when interrupted and end with the database. countThrough waits
 * for a count on whichever executor it is given; readInto is spawned instead and leaves its ending
 * in a shared Outcome that the test polls. The blocking tests park one worker on a promise, read
 * through another connection, then release the worker before using its connection again.
 */
#include "core/database/database_errors.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

namespace morvado::testing {
namespace {

const QString kCountItems = QStringLiteral("SELECT COUNT(*) AS c FROM items");

Task<std::int64_t> countThrough(DatabaseExecutor executor) {
  const CustomSelect count = executor.customSelect(kCountItems);
  Task<std::vector<QueryRow>> reading = count.get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

// How a read started without waiting for it ended.
struct Outcome {
  bool done = false;
  std::optional<int> sqliteCode;
};

Task<void> readInto(DatabaseExecutor executor, QString sql, std::shared_ptr<Outcome> outcome) {
  try {
    const CustomSelect select = executor.customSelect(std::move(sql));
    Task<std::vector<QueryRow>> reading = select.get();
    co_await std::move(reading);
  } catch (const SqliteException& error) {
    // The low byte of an extended SQLite code is the primary code: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff gives 5, SQLITE_BUSY.
    outcome->sqliteCode = error.extendedCode() & 0xff;
  }
  // Set last, so a test that sees done can read sqliteCode; any other exception leaves it false.
  outcome->done = true;
}

class ReportConnectionTest : public RegisterDatabaseTest {
 protected:
  // ClosesWithTheDatabase has closed db already, so close() must bear a second call.
  void TearDown() override { await(db->close()); }
};

TEST_F(ReportConnectionTest, OpensAfterTheWriterHasCreatedTheFile) {
  // The very first statement is a report's: the file does not exist yet.
  EXPECT_EQ(await(countThrough(db->reports())), 0);
  addItem({.name = QStringLiteral("Tea")});
  EXPECT_EQ(await(countThrough(db->reports())), 1);
}

// A report runs beside the writer: while the writer's worker is busy (a long checkout), it still answers.
TEST_F(ReportConnectionTest, AReportDoesNotWaitForTheWriter) {
  addItem({.name = QStringLiteral("Tea")});
  std::promise<void> release;
  // Shared, so the lambda can hold a copy. If the test returns early, destroying the promise makes
  // the future ready and frees the worker.
  std::shared_future<void> released = release.get_future().share();
  auto busy = std::make_shared<std::atomic<bool>>(false);
  spawn(db->runSelect([released, busy](SqliteSession&) {
    *busy = true;
    released.wait();
    return StatementResult();
  }));
  // Without this wait the count could be answered before the writer is blocked, which would prove
  // nothing.
  ASSERT_EVENTUALLY(busy->load());
  EXPECT_EQ(await(countThrough(db->reports())), 1);
  // Must come before the next read: that one goes through the writer and would wait behind the
  // parked statement.
  release.set_value();
  EXPECT_EQ(await(countThrough(*db)), 1);
}

// The two halves of a long report read run at once: while the first reader is busy, the one beside it answers.
TEST_F(ReportConnectionTest, TheReaderBesideDoesNotWaitForTheFirst) {
  addItem({.name = QStringLiteral("Tea")});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto busy = std::make_shared<std::atomic<bool>>(false);
  spawn(db->reports().runSelect([released, busy](SqliteSession&) {
    *busy = true;
    released.wait();
    return StatementResult();
  }));
  ASSERT_EVENTUALLY(busy->load());
  EXPECT_EQ(await(countThrough(db->reportsBeside())), 1);
  release.set_value();
  EXPECT_EQ(await(countThrough(db->reports())), 1);
}

TEST_F(ReportConnectionTest, WritesThroughEitherReaderFailAndLeaveTheFileAlone) {
  addItem({.name = QStringLiteral("Tea")});
  EXPECT_THROW(await(db->reports().customStatement(QStringLiteral("DELETE FROM items"))), SqliteException);
  EXPECT_THROW(await(db->reportsBeside().customStatement(QStringLiteral("DELETE FROM items"))), SqliteException);
  EXPECT_EQ(countRows(QStringLiteral("items")), 1);
}

TEST_F(ReportConnectionTest, AnInterruptedReportFailsAndTheNextOneRuns) {
  auto first = std::make_shared<Outcome>();
  auto beside = std::make_shared<Outcome>();
  // The recursion has no end condition, so the count finishes only by being interrupted.
  const QString endless = QStringLiteral(
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
      "SELECT COUNT(*) FROM n");
  spawn(readInto(db->reports(), endless, first));
  spawn(readInto(db->reportsBeside(), endless, beside));
  // Both statements must have been issued first; an interrupt does not reach a statement started
  // after it.
  ASSERT_EVENTUALLY(statements().count(endless) == 2);
  db->interruptReports();
  ASSERT_EVENTUALLY(first->done && beside->done);
  EXPECT_EQ(first->sqliteCode, SQLITE_INTERRUPT);
  EXPECT_EQ(beside->sqliteCode, SQLITE_INTERRUPT);
  EXPECT_EQ(await(countThrough(db->reports())), 0);
  EXPECT_EQ(await(countThrough(db->reportsBeside())), 0);
}

TEST_F(ReportConnectionTest, ClosesWithTheDatabase) {
  // Reading once through each makes sure both connections are open before the close.
  EXPECT_EQ(await(countThrough(db->reports())), 0);
  EXPECT_EQ(await(countThrough(db->reportsBeside())), 0);
  await(db->close());
  EXPECT_THROW(await(countThrough(db->reports())), DatabaseClosedException);
  EXPECT_THROW(await(countThrough(db->reportsBeside())), DatabaseClosedException);
}

}  // namespace
}  // namespace morvado::testing
