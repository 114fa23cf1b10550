/*
 * Exercises the database layer, whose statements run on a worker while coroutine tasks on the UI
 * thread wait for them. The tests cover the order of statements, transactions and savepoints,
 * batches, watched queries, blobs, the thread that does the work and the loading of the SQLite
 * library. Small coroutines hold the bodies; a test either awaits them one at a time or spawns
 * several and waits for what they record. Where timing matters, a hold stops one known statement
 * on the worker, so the test can act while a transaction is open.
 */
#include "database/database_fixture.h"

#include "core/database/batch.h"
#include "core/database/database_errors.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/ui_thread.h"
#include "support/fake_clock.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace morvado::testing {
namespace {

// The shared pointer is a parameter, so it stays in the coroutine's frame and keeps the database
// alive until the read ends. Ordering by id gives the rows in the order they were inserted, which
// the tests compare.
Task<std::vector<Category>> allCategories(std::shared_ptr<AppDatabase> db) {
  const SelectQuery<CategoriesTable> query = db->select(db->categories()).orderBy({db->categories().id.asc()});
  Task<std::vector<Category>> reading = query.get();
  co_return co_await std::move(reading);
}

QStringList names(const std::vector<Category>& categories) {
  QStringList result;
  for (const Category& category : categories) result << category.name;
  return result;
}

// Used with both the database and a transaction, so the caller decides where the insert runs. The
// result is the new row's id. The table is passed by pointer and must outlive the task.
Task<std::int64_t> insertCategory(DatabaseExecutor executor, const CategoriesTable* table, QString name) {
  Task<std::int64_t> inserting = executor.insert(*table, CategoriesCompanion::insert(std::move(name)));
  co_return co_await std::move(inserting);
}

// Adds the id at the moment its task completes, so the vector shows the order of completion. The
// vector must outlive the task.
Task<void> recordCompletion(Task<std::int64_t> task, std::vector<std::int64_t>* ids) {
  const std::int64_t id = co_await std::move(task);
  ids->push_back(id);
}

class DatabaseExecutorTest : public DatabaseTest {
 protected:
  std::shared_ptr<AppDatabase> db = openDatabase();
};

TEST_F(DatabaseExecutorTest, StatementsRunInTheOrderTheyAreIssued) {
  std::vector<std::int64_t> completed;
  for (int i = 0; i < 40; ++i) {
    // All forty tasks are started without waiting for any of them. That leaves the order to the
    // database and not to the test.
    spawn(recordCompletion(insertCategory(*db, &db->categories(), QStringLiteral("c%1").arg(i)), &completed));
  }
  ASSERT_TRUE(waitUntil([&] { return completed.size() == 40; }));
  // The table starts out empty, so ids run from 1, and the task issued as number i must be the one
  // that got id i + 1.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(completed[i], i + 1);
  const std::vector<Category> rows = await(allCategories(db));
  ASSERT_EQ(rows.size(), 40U);
  EXPECT_EQ(rows[39].name, QStringLiteral("c39"));
}

// The hold watches for this exact text, so the statement that is to be stopped has to use the same
// constant.
const QString kHold = QStringLiteral("SELECT 'hold'");

// Two inserts around a statement the test holds on the worker.
Task<void> insertAroundAHold(Transaction tx, const CategoriesTable* table, QString prefix) {
  Task<std::int64_t> first = insertCategory(tx, table, prefix + QStringLiteral(" 1"));
  co_await std::move(first);
  // While this statement is held, the transaction is open with its first row written and its
  // second still to come.
  Task<std::vector<QueryRow>> holding = tx.customSelect(kHold).get();
  co_await std::move(holding);
  Task<std::int64_t> second = insertCategory(tx, table, prefix + QStringLiteral(" 2"));
  co_await std::move(second);
}

// Has no held statement, so if it were let in beside another transaction its rows could land in
// the middle of that one.
Task<void> insertTwoOf(Transaction tx, const CategoriesTable* table, QString prefix) {
  Task<std::int64_t> first = insertCategory(tx, table, prefix + QStringLiteral(" 1"));
  co_await std::move(first);
  Task<std::int64_t> second = insertCategory(tx, table, prefix + QStringLiteral(" 2"));
  co_await std::move(second);
}

// Leaves the target alone until the answer arrives. A start value of -1 therefore tells "not
// counted yet" from a count of zero.
Task<void> countInto(std::shared_ptr<AppDatabase> db, std::int64_t* count) {
  Task<std::int64_t> counting = countRows(db, QStringLiteral("categories"));
  *count = co_await std::move(counting);
}

// Counts only tasks that succeed: a failure leaves at the co_await, before the increment. The
// counter must outlive the task.
Task<void> markDone(Task<void> running, int* finished) {
  co_await std::move(running);
  ++*finished;
}

// hold is declared before the database that reports to its recorder, so it is destroyed after that
// database.
class HeldTransactionTest : public DatabaseExecutorTest {
 protected:
  WorkerHold hold{kHold};
  std::shared_ptr<AppDatabase> held = openDatabase(hold.recorder());
};

TEST_F(HeldTransactionTest, ATransactionHoldsBackStatementsFromOutsideUntilItCommits) {
  int committed = 0;
  const CategoriesTable* table = &held->categories();
  // The lambda is no coroutine itself; it hands the table and the prefix to one by value. Nothing
  // in the running body refers back to the closure.
  spawn(markDone(held->transaction([table](Transaction tx) { return insertAroundAHold(tx, table, QStringLiteral("inside")); }),
                 &committed));
  // The count below has to be issued while the transaction is open, so the test first waits until
  // the worker has reached the held statement.
  ASSERT_EVENTUALLY(hold.reached());
  // Issued while the transaction is open: it must not run between its statements.
  std::int64_t seen = -1;
  spawn(countInto(held, &seen));
  hold.release();
  ASSERT_EVENTUALLY(seen >= 0);
  EXPECT_EQ(committed, 1);
  // Both rows are seen, so the count ran after the commit. Let in at the hold, it could not have
  // counted the second row, which was not yet written.
  EXPECT_EQ(seen, 2);
}

TEST_F(HeldTransactionTest, TwoTransactionsIssuedTogetherRunOneAfterTheOther) {
  const CategoriesTable* table = &held->categories();
  Task<void> first =
      held->transaction([table](Transaction tx) { return insertAroundAHold(tx, table, QStringLiteral("A")); });
  Task<void> second =
      held->transaction([table](Transaction tx) { return insertTwoOf(tx, table, QStringLiteral("B")); });
  int done = 0;
  spawn(markDone(std::move(first), &done));
  spawn(markDone(std::move(second), &done));
  // At this point A has written one row and B has been issued, so B has every chance to slip in if
  // transactions were not kept apart.
  ASSERT_EVENTUALLY(hold.reached());
  hold.release();
  ASSERT_EVENTUALLY_EQ(done, 2);
  // Rows come in order of id, so any mixing would show as a B row before "A 2".
  EXPECT_EQ(names(await(allCategories(held))),
            QStringList({QStringLiteral("A 1"), QStringLiteral("A 2"), QStringLiteral("B 1"), QStringLiteral("B 2")}));
}

// Writes a row before it throws, so the rollback has something to undo.
Task<void> insertThenFail(Transaction tx, const CategoriesTable* table) {
  Task<std::int64_t> inserting = insertCategory(tx, table, QStringLiteral("nested"));
  co_await std::move(inserting);
  throw std::runtime_error("printer on fire");
}

Task<void> outerWithFailingSavepoint(Transaction tx, const CategoriesTable* table, std::string* caught) {
  Task<std::int64_t> before = insertCategory(tx, table, QStringLiteral("before"));
  co_await std::move(before);
  Task<void> nested = tx.transaction([table](Transaction inner) { return insertThenFail(inner, table); });
  // The error is caught inside the outer body. If it left the body, the outer transaction would
  // fail too and "before" would be lost with the savepoint.
  try {
    co_await std::move(nested);
  } catch (const std::runtime_error& error) {
    *caught = error.what();
  }
  Task<std::int64_t> after = insertCategory(tx, table, QStringLiteral("after"));
  co_await std::move(after);
}

TEST_F(DatabaseExecutorTest, AFailedSavepointRollsBackOnlyItself) {
  std::string caught;
  const CategoriesTable* table = &db->categories();
  Task<void> transaction = db->transaction(
      [table, &caught](Transaction tx) { return outerWithFailingSavepoint(tx, table, &caught); });
  await(std::move(transaction));
  EXPECT_EQ(caught, "printer on fire");
  // The row "nested" is gone, while the rows written before and after the savepoint are kept.
  EXPECT_EQ(names(await(allCategories(db))), QStringList({QStringLiteral("before"), QStringLiteral("after")}));
}

// A savepoint that inserts `name`, and fails after its insert when asked to.
Task<void> savepointInserting(Transaction tx, const CategoriesTable* table, QString name, bool fail) {
  Task<std::int64_t> inserting = insertCategory(tx, table, name);
  co_await std::move(inserting);
  Task<std::int64_t> more = insertCategory(tx, table, name + QStringLiteral(" too"));
  co_await std::move(more);
  // Thrown after both rows are written, so a rollback has to remove two rows and leave the
  // sibling's two.
  if (fail) throw std::runtime_error("sibling failed");
}

// Turns a failure into text, so that it doesn't escape into the transaction body. The text stays
// empty when the task succeeds.
Task<void> failureInto(Task<void> running, std::string* failure) {
  try {
    co_await std::move(running);
  } catch (const std::exception& error) {
    *failure = error.what();
  }
}

// Two savepoints begun side by side: the first runs on its own while the body awaits the second.
Task<void> siblingSavepoints(Transaction tx, const CategoriesTable* table, bool firstFails,
                             std::vector<std::string>* failures) {
  Task<void> first = tx.transaction(
      [table, firstFails](Transaction inner) { return savepointInserting(inner, table, QStringLiteral("first"), firstFails); });
  // Receives the opposite flag, so exactly one of the two savepoints fails.
  Task<void> second = tx.transaction(
      [table, firstFails](Transaction inner) { return savepointInserting(inner, table, QStringLiteral("second"), !firstFails); });
  // Points into the vector, which must already have two elements and must not grow while the tasks
  // run.
  spawn(failureInto(std::move(first), &(*failures)[0]));
  Task<void> awaitingSecond = failureInto(std::move(second), &(*failures)[1]);
  // Only the second savepoint is awaited here. How the first one ended is read by the test after
  // the whole transaction is done.
  co_await std::move(awaitingSecond);
  Task<std::int64_t> after = insertCategory(tx, table, QStringLiteral("after"));
  co_await std::move(after);
}

TEST_F(DatabaseExecutorTest, SiblingSavepointsUndoOnlyTheirOwnWork) {
  for (const bool firstFails : {true, false}) {
    // Empties the table between the rounds, or the rows of the first would turn up in the second.
    await(db->customStatement(QStringLiteral("DELETE FROM categories")));
    std::vector<std::string> failures(2);
    const CategoriesTable* table = &db->categories();
    Task<void> transaction = db->transaction(
        [table, firstFails, &failures](Transaction tx) { return siblingSavepoints(tx, table, firstFails, &failures); });
    await(std::move(transaction));
    const QString kept = firstFails ? QStringLiteral("second") : QStringLiteral("first");
    // The savepoint that succeeded keeps both its rows, and the body still writes "after" once its
    // sibling has failed.
    EXPECT_EQ(names(await(allCategories(db))), QStringList({kept, kept + QStringLiteral(" too"), QStringLiteral("after")}))
        << "first fails: " << firstFails;
    const std::vector<std::string> expected = firstFails ? std::vector<std::string>{"sibling failed", ""}
                                                         : std::vector<std::string>{"", "sibling failed"};
    EXPECT_EQ(failures, expected);
  }
}

// Promises an id but ends by throwing, so there is no co_return. The co_await makes it a coroutine
// all the same.
Task<std::int64_t> insertTwoThenFail(Transaction tx, const CategoriesTable* table) {
  Task<std::int64_t> first = insertCategory(tx, table, QStringLiteral("one"));
  co_await std::move(first);
  Task<std::int64_t> second = insertCategory(tx, table, QStringLiteral("two"));
  co_await std::move(second);
  throw std::runtime_error("checkout failed");
}

// The id of the second row becomes the result of the whole transaction.
Task<std::int64_t> insertTwo(Transaction tx, const CategoriesTable* table) {
  Task<std::int64_t> first = insertCategory(tx, table, QStringLiteral("one"));
  co_await std::move(first);
  Task<std::int64_t> second = insertCategory(tx, table, QStringLiteral("two"));
  co_return co_await std::move(second);
}

TEST_F(DatabaseExecutorTest, ATransactionCommitsEverythingOrNothingAndGivesItsResult) {
  const CategoriesTable* table = &db->categories();
  Task<std::int64_t> failing = db->transaction([table](Transaction tx) { return insertTwoThenFail(tx, table); });
  EXPECT_THROW(await(std::move(failing)), std::runtime_error);
  // Two rows had been inserted before the throw, and neither may remain.
  EXPECT_EQ(await(countRows(db, QStringLiteral("categories"))), 0);

  Task<std::int64_t> working = db->transaction([table](Transaction tx) { return insertTwo(tx, table); });
  EXPECT_GT(await(std::move(working)), 0);
  EXPECT_EQ(await(countRows(db, QStringLiteral("categories"))), 2);
}

// Copies the transaction out of its body, so the test can use it after the end. The bare co_return
// is what makes this a coroutine.
Task<void> keepTransaction(Transaction tx, std::optional<Transaction>* kept) {
  kept->emplace(tx);
  co_return;
}

TEST_F(DatabaseExecutorTest, ATransactionUsedAfterItEndedRefusesStatements) {
  std::optional<Transaction> kept;
  Task<void> transaction = db->transaction([&kept](Transaction tx) { return keepTransaction(tx, &kept); });
  await(std::move(transaction));
  ASSERT_TRUE(kept);
  Task<std::int64_t> late = insertCategory(*kept, &db->categories(), QStringLiteral("late"));
  // The refusal arrives through the task, so the await is what throws.
  EXPECT_THROW(await(std::move(late)), TransactionEndedException);
}

TEST_F(DatabaseExecutorTest, ABatchWritesAllOrNothing) {
  const std::int64_t category = await(insertCategory(*db, &db->categories(), QStringLiteral("Tea")));
  Task<void> good = db->batch([&](Batch& batch) {
    batch.insertAll(db->items(), {ItemsCompanion::insert(QStringLiteral("Chai"), category, 20.0),
                                  ItemsCompanion::insert(QStringLiteral("Coffee"), category, 30.0)});
  });
  await(std::move(good));
  EXPECT_EQ(await(countRows(db, QStringLiteral("items"))), 2);

  // A refused record stops the batch before anything is written; so does an SQL error.
  Task<void> refused = db->batch([&](Batch& batch) {
    // A valid record goes first in both failing batches. The count of 2 at the end shows that it
    // was not kept either time.
    batch.insert(db->items(), ItemsCompanion::insert(QStringLiteral("Green tea"), category, 25.0));
    // The empty name is refused by the check of the record, not by SQLite, hence the different
    // exception type.
    batch.insert(db->items(), ItemsCompanion::insert(QString(), category, 25.0));
  });
  EXPECT_THROW(await(std::move(refused)), InvalidDataException);
  Task<void> failing = db->batch([&](Batch& batch) {
    batch.insert(db->items(), ItemsCompanion::insert(QStringLiteral("Green tea"), category, 25.0));
    // The fresh table gave id 1 to Chai, so this insert breaks the primary key.
    batch.insert(db->items(), ItemsCompanion::insert(QStringLiteral("Duplicate id"), category, 25.0, {.id = 1}));
  });
  EXPECT_THROW(await(std::move(failing)), SqliteException);
  EXPECT_EQ(await(countRows(db, QStringLiteral("items"))), 2);
}

// The log is declared before the database whose recorder feeds it, so it is destroyed later.
class DatabaseBatchTest : public DatabaseTest {
 protected:
  StatementLog log;
  std::shared_ptr<AppDatabase> db = openDatabase(log.recorder());
};

TEST_F(DatabaseBatchTest, ALongRunOfOneShapeGoesAsStatementsOfManyRows) {
  const std::int64_t category = await(insertCategory(*db, &db->categories(), QStringLiteral("Tea")));
  // Every column but the id: 999 bound values make 58 rows of 17.
  constexpr int kRows = 120;
  std::vector<ItemsCompanion> rows;
  for (int i = 0; i < kRows; ++i) {
    const Item item{.name = QStringLiteral("Tea %1").arg(i),
                    .categoryId = category,
                    .price = 10.0 + i,
                    .sellUnit = QStringLiteral("NOS")};
    // Taking the record's fields fills in every column, and clearing the id lets the database
    // assign it. That leaves 17 values a row and gives all the rows the same shape.
    ItemsCompanion row = ItemsCompanion::fromFields(item.fields());
    row.id = {};
    rows.push_back(row);
  }
  await(db->batch([&](Batch& batch) {
    batch.insertAll(db->items(), rows);
    // A row for another table ends the run of items. It has to be written as well, which the last
    // check confirms.
    batch.insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Coffee")));
  }));

  const QStringList inserts = log.statements().filter(QStringLiteral("INSERT INTO \"items\""));
  // 17 * 58 = 986 values fit under 999, and one more row would not. The 120 rows go as 58 + 58 in
  // two statements, and the remaining 4 go as single-row statements.
  ASSERT_EQ(inserts.size(), 2 + 4);
  // Counts opening brackets: one for the list of columns and one for each row of values.
  EXPECT_EQ(inserts[0].count(u'('), 1 + 58);
  EXPECT_EQ(inserts[5].count(u'('), 1 + 1);
  const std::vector<Item> written = await(db->select(db->items()).orderBy({db->items().id.asc()}).get());
  ASSERT_EQ(written.size(), std::size_t{kRows});
  for (int i = 0; i < kRows; ++i) {
    // Ids follow the order in which the rows were given, also across the borders between
    // statements.
    EXPECT_EQ(written[i].id, i + 1);
    EXPECT_EQ(written[i].name, QStringLiteral("Tea %1").arg(i));
  }
  EXPECT_EQ(await(countRows(db, QStringLiteral("categories"))), 2);
}

// Counts the values a watch gives, and keeps the last.
template <class T>
struct WatchProbe {
  int emissions = 0;
  std::optional<T> last;
  // Declared last, so the counter and the value exist before listening starts, and the
  // subscription is destroyed before they are.
  Subscription subscription;

  // The callback captures this, so a probe must stay where it was built for as long as it is
  // subscribed.
  explicit WatchProbe(const Stream<T>& stream)
      : subscription(stream.listen([this](const T& value) {
          ++emissions;
          last = value;
        })) {}
};

// A statement after which every re-run already queued has delivered.
void settle(const std::shared_ptr<AppDatabase>& db) {
  // Statements run in the order they are issued, so when this count has answered, the re-runs
  // queued before it have run too. The event loop then delivers their results. Checks that nothing
  // was emitted need this, since there is no change to wait for.
  await(countRows(db, QStringLiteral("categories")));
  QCoreApplication::processEvents();
}

Task<void> insertThree(Transaction tx, const CategoriesTable* table) {
  for (int i = 0; i < 3; ++i) {
    Task<std::int64_t> inserting = insertCategory(tx, table, QStringLiteral("tx %1").arg(i));
    co_await std::move(inserting);
  }
}

TEST_F(DatabaseExecutorTest, WatchQueriesRunAgainAfterTypedWritesAndCommitsButNotAfterRawStatements) {
  const auto& categories = db->categories();
  WatchProbe<std::vector<Category>> watch(db->select(categories).orderBy({categories.id.asc()}).watch());
  WatchProbe<std::vector<Item>> otherTable(db->select(db->items()).watch());
  // Both watches must have given their first value, or a write could be confused with the initial
  // read.
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 1 && otherTable.emissions == 1; }));
  EXPECT_TRUE(watch.last->empty());

  const std::int64_t id = await(insertCategory(*db, &categories, QStringLiteral("Tea")));
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 2; }));
  EXPECT_EQ(names(*watch.last), QStringList{QStringLiteral("Tea")});

  // The row is stored, but the watch is not told. It turns up with the next re-run, which is why
  // five rows are expected after the transaction.
  await(db->customStatement(QStringLiteral("INSERT INTO categories (name) VALUES (?)"), {QStringLiteral("Raw")}));
  settle(db);
  EXPECT_EQ(watch.emissions, 2);

  // Nothing changed: no re-run.
  EXPECT_EQ(await(db->update(categories, CategoriesCompanion{}, categories.id.equals(id))), 0);
  EXPECT_EQ(await(db->deleteWhere(categories, categories.id.equals(999))), 0);
  settle(db);
  EXPECT_EQ(watch.emissions, 2);

  const CategoriesTable* table = &categories;
  Task<void> transaction = db->transaction([table](Transaction tx) { return insertThree(tx, table); });
  await(std::move(transaction));
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 3; }));
  // Gives a possible second re-run time to arrive. The wait before it would already be satisfied
  // by the first.
  settle(db);
  EXPECT_EQ(watch.emissions, 3) << "three writes in one transaction give one re-run";
  // Tea, Raw and the three rows of the transaction.
  EXPECT_EQ(watch.last->size(), 5U);

  EXPECT_EQ(await(db->update(categories, CategoriesCompanion{.name = QStringLiteral("Chai")}, categories.id.equals(id))),
            1);
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 4; }));
  EXPECT_EQ(watch.last->front().name, QStringLiteral("Chai"));
  EXPECT_EQ(otherTable.emissions, 1) << "a table it does not read";

  watch.subscription.cancel();
  // A typed write, which would have led to a fifth value had the subscription still been active.
  await(insertCategory(*db, &categories, QStringLiteral("After cancel")));
  settle(db);
  EXPECT_EQ(watch.emissions, 4);
}

TEST_F(DatabaseExecutorTest, ACustomSelectWatchRunsAgainForTheTablesItNames) {
  // The query reads no table at all, so only the names given with it can decide when it runs
  // again.
  WatchProbe<std::vector<QueryRow>> watch(
      db->customSelect(QStringLiteral("SELECT 1 AS one"), {}, {QStringLiteral("bills"), QStringLiteral("held_bills")})
          .watch());
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 1; }));
  await(db->insert(db->bills(), BillsCompanion::insert(120.0, QStringLiteral("Cash"))));
  ASSERT_TRUE(waitUntil([&] { return watch.emissions == 2; }));
  // Categories are not among the named tables, so this write must leave the count at 2.
  await(insertCategory(*db, &db->categories(), QStringLiteral("Tea")));
  settle(db);
  EXPECT_EQ(watch.emissions, 2);
}

TEST_F(DatabaseExecutorTest, AWatchOfAClosedDatabaseReportsTheError) {
  await(countRows(db, QStringLiteral("items")));
  await(db->close());
  std::string error;
  // Listening starts after the close. The failure is handed to the second callback instead of
  // being thrown here.
  Subscription subscription = db->select(db->items()).watch().listen(
      [](const std::vector<Item>&) {},
      [&error](std::exception_ptr failure) {
        try {
          // Rethrowing is the way to get at the message, since an exception_ptr gives no direct
          // access to what it holds.
          std::rethrow_exception(failure);
        } catch (const std::exception& caught) {
          error = caught.what();
        }
      });
  ASSERT_TRUE(waitUntil([&] { return !error.empty(); }));
  EXPECT_EQ(error, DatabaseClosedException().what());
}

// Atomic because the observer runs on whichever thread makes the call. They stand at namespace
// scope because the observer is a plain function without captures.
std::atomic<int> sqliteCalls{0};
std::atomic<int> sqliteCallsOnUi{0};

void countSqliteCall() {
  ++sqliteCalls;
  if (onUiThread()) ++sqliteCallsOnUi;
}

// Goes through insert, update, transaction, batch, select and delete, one after the other, so that
// each way into SQLite is used at least once while the calls are counted.
Task<void> everyKindOfStatement(std::shared_ptr<AppDatabase> db) {
  const CategoriesTable* categories = &db->categories();
  Task<std::int64_t> inserting = insertCategory(*db, categories, QStringLiteral("Tea"));
  const std::int64_t id = co_await std::move(inserting);
  Task<int> updating = db->update(*categories, CategoriesCompanion{.name = QStringLiteral("Chai")}, categories->id.equals(id));
  co_await std::move(updating);
  Task<void> transaction = db->transaction([categories](Transaction tx) { return insertThree(tx, categories); });
  co_await std::move(transaction);
  Task<void> batch = db->batch([categories](Batch& b) { b.insert(*categories, CategoriesCompanion::insert(QStringLiteral("B"))); });
  co_await std::move(batch);
  Task<std::vector<Category>> reading = allCategories(db);
  co_await std::move(reading);
  Task<int> deleting = db->deleteWhere(*categories, categories->id.equals(id));
  co_await std::move(deleting);
}

TEST_F(DatabaseExecutorTest, NothingOfSqliteRunsOnTheUiThread) {
  SqliteApi::setCallObserver(&countSqliteCall);
  WatchProbe<std::vector<Category>> watch(db->select(db->categories()).watch());
  await(everyKindOfStatement(db));
  ASSERT_TRUE(waitUntil([&] { return watch.emissions >= 2; }));
  // Closed while the observer is still set, so the calls made on closing are counted as well.
  await(db->close());
  SqliteApi::setCallObserver(nullptr);
  // Shows that the observer was really at work. With no calls counted, the zero below would prove
  // nothing.
  EXPECT_GT(sqliteCalls.load(), 100);
  EXPECT_EQ(sqliteCallsOnUi.load(), 0);
}

TEST_F(DatabaseExecutorTest, BlobsKeepTheirBytes) {
  // NULs inside, and sequences that are no UTF-8.
  const QByteArray bytes = QByteArray::fromHex("00fffe80c32800") + QByteArray("end");
  await(db->customStatement(QStringLiteral("CREATE TABLE pictures (id INTEGER PRIMARY KEY, data BLOB)")));
  // The second row is written as an SQL literal, so reading blobs is checked apart from binding
  // them.
  await(db->customStatement(QStringLiteral("INSERT INTO pictures (id, data) VALUES (1, ?), (2, X'00FF00'), (3, ?)"),
                            {bytes, QByteArray()}));
  const CustomSelect query = db->customSelect(
      QStringLiteral("SELECT id, data, typeof(data) AS kind, length(data) AS size FROM pictures ORDER BY id"));
  const std::vector<QueryRow> rows = await(query.get());
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].read<QString>(QStringLiteral("kind")), QStringLiteral("blob")) << "bound as bytes, not as text";
  // Seven bytes from the hex text and three from "end". For a blob SQLite's length counts bytes,
  // and a zero byte doesn't cut it short.
  EXPECT_EQ(rows[0].read<std::int64_t>(QStringLiteral("size")), 10);
  EXPECT_EQ(rows[0].read<QByteArray>(QStringLiteral("data")), bytes);
  EXPECT_EQ(rows[1].read<QByteArray>(QStringLiteral("data")), QByteArray::fromHex("00ff00"));
  // Read as an optional, because NULL would give no value at all while an empty blob gives an
  // empty array.
  EXPECT_EQ(rows[2].read<std::optional<QByteArray>>(QStringLiteral("data")), QByteArray()) << "empty, not NULL";
}

std::atomic<int> rowsRead{0};
std::atomic<int> rowsReadOnUi{0};

// Called for a table row being read, and notes whether that happened on the UI thread.
void countRowRead() {
  ++rowsRead;
  if (onUiThread()) ++rowsReadOnUi;
}

TEST_F(DatabaseExecutorTest, TypedRowsAreBuiltOnTheWorker) {
  const std::int64_t category = await(insertCategory(*db, &db->categories(), QStringLiteral("Tea")));
  Task<void> filling = db->batch([&](Batch& batch) {
    for (int i = 0; i < 2000; ++i) {
      batch.insert(db->items(), ItemsCompanion::insert(QStringLiteral("Item %1").arg(i), category, 10.0 + i));
    }
  });
  await(std::move(filling));
  // Set after the table is filled and removed once the watch has delivered, so the total covers
  // exactly the four reads between.
  TableInfo::setReadObserver(&countRowRead);
  const auto& items = db->items();
  const std::vector<Item> all = await(db->select(items).orderBy({items.id.asc()}).get());
  const Item single = await(db->select(items).where(items.id.equals(7)).getSingle());
  const std::vector<TypedResult> joined = await(
      db->select(items).join({leftOuterJoin(db->categories(), db->categories().id.equalsColumn(items.categoryId))}).get());
  WatchProbe<std::vector<Item>> watch(db->select(items).watch());
  // Without this wait the observer could be removed before the watch has read its rows.
  ASSERT_EVENTUALLY_EQ(watch.emissions, 1);
  TableInfo::setReadObserver(nullptr);

  ASSERT_EQ(all.size(), 2000U);
  EXPECT_EQ(all[1999].name, QStringLiteral("Item 1999"));
  // Ids start at 1 and the names at 0, so id 7 is "Item 6".
  EXPECT_EQ(single.name, QStringLiteral("Item 6"));
  EXPECT_EQ(joined[5].readTable(db->categories()).name, QStringLiteral("Tea"));
  EXPECT_EQ(watch.last->size(), 2000U);
  // The list reads 2000 rows, the single get 1, the join 4000, since each of its rows holds an
  // item and a category, and the watch 2000: 8001 in all.
  EXPECT_EQ(rowsRead.load(), 2000 + 1 + 2000 * 2 + 2000);
  EXPECT_EQ(rowsReadOnUi.load(), 0);
}

#ifdef MORVADO_CHECKED_BUILD

// The test build fails a transaction body that awaits anything but its own statements.
Task<void> insertThenAwait(Transaction tx, const CategoriesTable* table, std::function<Task<void>()> foreignWait) {
  // One row is written first, so the count of 0 afterwards shows that the transaction was rolled
  // back.
  Task<std::int64_t> inserting = insertCategory(tx, table, QStringLiteral("before the wait"));
  co_await std::move(inserting);
  // The foreign task is created here, inside the open transaction, and not when the test sets up
  // its cases.
  Task<void> waiting = foreignWait();
  co_await std::move(waiting);
}

Task<void> backgroundWork() {
  Task<int> working = runInBackground([] { return 42; });
  co_await std::move(working);
}

// Goes to the database instead of the transaction. Such a statement is held back until the
// transaction ends, while the body would be waiting for the statement, so neither could go on.
Task<void> statementOfTheDatabaseItself(std::shared_ptr<AppDatabase> db) {
  Task<std::int64_t> counting = countRows(db, QStringLiteral("categories"));
  co_await std::move(counting);
}

TEST_F(DatabaseExecutorTest, ATransactionBodyThatAwaitsSomethingElseFailsAndWritesNothing) {
  FakeClock clock;
  const std::vector<std::pair<const char*, std::function<Task<void>()>>> foreignWaits{
      {"background work", [] { return backgroundWork(); }},
      {"a timer", [&clock] { return clock.delay(std::chrono::seconds(1)); }},
      {"a statement sent to the database itself", [this] { return statementOfTheDatabaseItself(db); }},
  };
  for (const auto& [what, foreignWait] : foreignWaits) {
    const CategoriesTable* table = &db->categories();
    // The wait is copied into the closure and again into the coroutine's parameter, so the running
    // body doesn't depend on the loop variable.
    Task<void> transaction = db->transaction(
        [table, wait = foreignWait](Transaction tx) { return insertThenAwait(tx, table, wait); });
    EXPECT_EQ(failureOf(std::move(transaction)),
              "A transaction body awaited something other than the database. Every other statement of the app "
              "waits while a transaction runs: finish the other work before the transaction, or after it.")
        << what;
    EXPECT_EQ(await(countRows(db, QStringLiteral("categories"))), 0) << what;
  }
}

#endif

TEST(SqliteLoader, TriesTheLibraryNamesInOrder) {
  // The first name doesn't load and the second loads but can't be used, so the search has to go on
  // to the third.
  const std::shared_ptr<const SqliteApi> api = loadSqliteApi(
      {QStringLiteral("libno-such-sqlite.so"), QStringLiteral("libz.so.1"), QStringLiteral("libsqlite3.so.0")});
  EXPECT_EQ(api->libraryName(), QStringLiteral("libsqlite3.so.0")) << "zlib loads but lacks SQLite's functions";
  EXPECT_EQ(loadSqliteApi({QStringLiteral("libsqlite3.so.0")})->libraryName(), QStringLiteral("libsqlite3.so.0"));

  try {
    // These are names of Windows libraries, which are not expected to load where the .so names
    // above do.
    loadSqliteApi({QStringLiteral("sqlite3.dll"), QStringLiteral("winsqlite3.dll")});
    FAIL() << "no library should load";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    // rfind with position 0 matches only at the very start, so this checks how the message begins.
    // The second name may stand anywhere after it.
    EXPECT_EQ(message.rfind("SQLite could not be loaded. Tried: sqlite3.dll", 0), 0U) << message;
    EXPECT_NE(message.find("winsqlite3.dll"), std::string::npos) << message;
  }
}

TEST_F(DatabaseExecutorTest, WhenNoLibraryLoadsEveryStatementFails) {
  LazyConnection connection = openConnection(folder.paths());
  // The list is replaced before the connection is moved into the database, so no library that
  // works is left to try.
  connection.sqliteLibraries = {QStringLiteral("libno-such-sqlite.so")};
  auto broken = std::make_shared<AppDatabase>(std::move(connection));
  // Tried twice, because a failed load must be reported to later statements as well and not just
  // to the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      await(countRows(broken, QStringLiteral("items")));
      FAIL() << "the statement should fail";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("SQLite could not be loaded"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace morvado::testing
