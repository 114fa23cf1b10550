// AppDatabase: the register's one SQLite database, "cartello.sqlite" in the
// user's documents folder, with one accessor per table. It opens at its first
// statement (a new file gets the whole schema); every statement runs on the
// database's worker thread in the order issued, and results come back on the UI
// event loop. See database_executor.h and select_query.h for the operations.
//
//   std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
//   auto& items = db->items();                       // #include "core/database/generated/items_table.h"
//   SelectQuery<ItemsTable> active = db->select(items).where(items.isActive.equals(true));
//   std::vector<Item> rows = co_await active.get();
//
// A file of an older schema version is upgraded at the open (schema_migrations.h);
// one of a newer version is refused and left unchanged. An error while opening
// stays: every statement on that instance fails with it, and only a new instance
// (invalidate appDatabaseProvider) tries again.
#pragma once

#include "core/database/database_connection.h"
#include "core/database/database_executor.h"
#include "core/database/generated/generated_app_database.h"
#include "core/database/select_query.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/app_paths.h"

#include <memory>

namespace morvado {

inline constexpr char kDatabaseFileName[] = "cartello.sqlite";

class AppDatabase : public GeneratedAppDatabase, public DatabaseExecutor {
 public:
  static constexpr int schemaVersion = 27;

  // Opens nothing; the connection opens at the first statement.
  explicit AppDatabase(LazyConnection connection);

  // Closes the SQLite connection after the statements already issued and stops
  // the worker. Afterwards every use fails with DatabaseClosedException. A report
  // read still running is interrupted first.
  Task<void> close() const;
  bool isClosed() const { return connection_->closed(); }

  // A second connection to the same file, for reading only, on a worker of its own: long reads (reports over a
  // million bills) run there beside this connection's statements, so a checkout never waits for one, nor one for
  // a checkout. It opens after this connection has opened (and upgraded) the file and closes with it; one-shot
  // reads only (no watch hears of anything through it), and every write through it fails.
  //
  //   std::vector<DayRevenue> days = co_await BillStorageQueries::dateWiseRevenue(database->reports(), range);
  DatabaseExecutor reports() const;
  // A second such reader beside the first: the longest report reads split their range in two and read one half
  // on each, so two cores sum both at once.
  DatabaseExecutor reportsBeside() const;
  // Stops the report reads running now (a newer one replaces them): they fail with a SqliteException,
  // SQLITE_INTERRUPT.
  void interruptReports() const;

  // Called on the UI thread as soon as a typed write or a commit of this connection changes one of `tables`,
  // before the writer's task goes on: what was read of them before is out of date from then on. For a value kept
  // between reads (a cache); a screen watches its query instead.
  Subscription listenToChanges(std::set<QString> tables, std::function<void()> onChange) const;

  // The schema a new file is created with: every entity's statement, in order.
  static DatabaseSchema schema();

 private:
  struct Connections {
    std::shared_ptr<DatabaseConnection> writer;
    std::shared_ptr<DatabaseConnection> reader;
    std::shared_ptr<DatabaseConnection> readerBeside;
  };
  explicit AppDatabase(Connections connections);
  static Connections connectionsOf(LazyConnection connection);
  static Task<void> closeAll(Connections connections);

  std::shared_ptr<DatabaseConnection> reports_;
  std::shared_ptr<DatabaseConnection> reportsBeside_;
};

// The lazy connection of the register: "cartello.sqlite" in the documents folder, claimed for this process (a
// second register on the same file is refused at its open).
LazyConnection openConnection(const AppPaths& paths);

// The run's one database. Invalidate it after closing (restore, update): the next
// read builds a new instance on the same file.
extern const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;

}  // namespace morvado
