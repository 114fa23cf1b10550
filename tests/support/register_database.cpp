/*
 * Opens the app's database in the fixture's own folder and wraps its asynchronous calls so that
 * each helper returns only when its task is done. A hook on the connection records statements in a
 * list shared with the fixture.
 */
#include "support/register_database.h"

#include "core/database/select_query.h"

namespace morvado::testing {

RegisterDatabaseTest::RegisterDatabaseTest() {
  LazyConnection connection = openConnection(folder.paths());
  // Set before the connection is moved into the database. The hook holds its own share of the
  // trace, because members are destroyed in reverse order: trace_ goes before db, which may still
  // run statements while closing.
  connection.statementTrace = [trace = trace_](const QString& statement) {
    std::lock_guard lock(trace->mutex);
    trace->statements << statement;
  };
  db = std::make_shared<AppDatabase>(std::move(connection));
}

std::int64_t RegisterDatabaseTest::addItem(const NewItem& wanted) const {
  const ItemsCompanion optional{.stockQty = wanted.stock,
                                .unlimitedStock = wanted.unlimited,
                                .isActive = wanted.active,
                                .sellUnit = wanted.sellUnit,
                                .lowStockThreshold = wanted.lowStockThreshold};
  // Items made here go into category 1 at a price of 10.0.
  return await(db->insert(db->items(), ItemsCompanion::insert(wanted.name, 1, 10.0, optional)));
}

Item RegisterDatabaseTest::item(std::int64_t id) const {
  return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle());
}

void RegisterDatabaseTest::exec(const QString& sql) const { await(db->customStatement(sql)); }

std::int64_t RegisterDatabaseTest::countRows(const QString& table) const {
  const std::vector<QueryRow> rows =
      await(db->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM ") + table).get());
  // COUNT(*) without grouping gives one row even for an empty table, so front() is valid.
  return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

QStringList RegisterDatabaseTest::statements() const {
  std::lock_guard lock(trace_->mutex);
  // The copy is made under the lock, so later statements do not change it.
  return trace_->statements;
}

}  // namespace morvado::testing
