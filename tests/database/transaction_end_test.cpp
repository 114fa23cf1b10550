/*
 * Runs a failing transaction and a write from outside it at the same time, and checks that the
 * transaction's row is gone while the outside one is stored.
 */
#include "database/database_fixture.h"

#include "core/database/generated/categories_table.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvado::testing {
namespace {

Task<void> insertThenJam(Transaction tx, const CategoriesTable* table) {
  Task<std::int64_t> inserting = tx.insert(*table, CategoriesCompanion::insert(QStringLiteral("rolled back")));
  co_await std::move(inserting);
  // Thrown after the insert has finished, so there is a written row for the rollback to undo.
  throw std::runtime_error("till jammed");
}

Task<void> rollBack(std::shared_ptr<AppDatabase> db, bool* ended) {
  const CategoriesTable* table = &db->categories();
  Task<void> running = db->transaction([table](Transaction tx) { return insertThenJam(tx, table); });
  // The error has to come out of the transaction call itself, after which the flag is set.
  EXPECT_THROW(co_await std::move(running), std::runtime_error);
  *ended = true;
}

Task<void> insertOutside(std::shared_ptr<AppDatabase> db, bool* written) {
  Task<std::int64_t> inserting = db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("outside")));
  co_await std::move(inserting);
  *written = true;
}

class TransactionEnd : public DatabaseTest {};

TEST_F(TransactionEnd, AWriteHeldBackByATransactionThatRollsBackStillLands) {
  std::shared_ptr<AppDatabase> db = openDatabase();
  bool rolledBack = false;
  bool written = false;
  spawn(rollBack(db, &rolledBack));
  // Issued while the transaction holds the gate: it must wait for the rollback, not run inside it.
  spawn(insertOutside(db, &written));
  // Both flags are locals that the spawned tasks write through pointers, so the test waits for
  // both.
  ASSERT_EVENTUALLY(rolledBack && written);
  const SelectQuery<CategoriesTable> query = db->select(db->categories());
  const std::vector<Category> rows = await(query.get());
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].name, QStringLiteral("outside"));
}

}  // namespace
}  // namespace morvado::testing
