// A fresh register database on a real file in its own folder, for the tests of
// the repositories over it: a way to await their tasks, to add items, to run a
// statement as another program would, and the statements SQLite started.
//
//   class StockLedgerTest : public RegisterDatabaseTest {};
//   const std::int64_t milk = addItem({.name = "Milk", .stock = 10, .sellUnit = "LTR"});
//   EXPECT_EQ(await(StockLedger::adjust(*db, {.itemId = milk, .delta = -1})), 9.0);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/utils/run_task.h"
#include "support/qt_print.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

namespace morvado::testing {

struct NewItem {
  QString name = QStringLiteral("Item");
  double stock = 0;
  bool unlimited = false;
  std::optional<double> lowStockThreshold{};
  QString sellUnit = QStringLiteral("NOS");
  bool active = true;
};

class RegisterDatabaseTest : public ::testing::Test {
 protected:
  RegisterDatabaseTest();

  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }

  std::int64_t addItem(const NewItem& wanted) const;
  Item item(std::int64_t id) const;
  // SQL as another program would run it: no watch hears of it.
  void exec(const QString& sql) const;
  std::int64_t countRows(const QString& table) const;
  // Every statement SQLite has started on this database so far.
  QStringList statements() const;

  TempAppFolder folder;
  std::shared_ptr<AppDatabase> db;

 private:
  struct Trace {
    mutable std::mutex mutex;
    QStringList statements;
  };
  std::shared_ptr<Trace> trace_ = std::make_shared<Trace>();
};

}  // namespace morvado::testing
