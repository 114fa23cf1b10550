// What the database tests share: a fresh folder with its database, a way to
// await tasks, and a plain SQLite handle for writing and inspecting files the
// way another program (or an older version) would.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/run_task.h"
#include "support/await_task.h"
#include "support/qt_print.h"
#include "support/raw_sqlite_file.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <ostream>

namespace morvado::testing {

// The error a task ends with, or "no error".
template <class T>
std::string failureOf(Task<T> task) {
  try {
    await(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

Task<std::int64_t> countRows(std::shared_ptr<AppDatabase> db, QString table);

// Inserts a record and reads its row back.
template <class T>
Task<typename T::Row> insertAndRead(std::shared_ptr<AppDatabase> db, const T* table, typename T::Companion record) {
  Task<std::int64_t> inserting = db->insert(*table, std::move(record));
  const std::int64_t id = co_await std::move(inserting);
  const SelectQuery<T> query = db->select(*table).where(table->id.equals(id));
  Task<typename T::Row> reading = query.getSingle();
  co_return co_await std::move(reading);
}

// Statements SQLite started, collected from the worker thread.
class StatementLog {
 public:
  std::function<void(const QString&)> recorder();
  QStringList statements() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    QStringList statements;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Stops the worker when SQLite starts `marker` (the SQL text of a statement a
// test issues), until release(): holds a transaction open on the database's
// own wait, without awaiting anything else.
class WorkerHold {
 public:
  explicit WorkerHold(QString marker) : shared_(std::make_shared<Shared>()) { shared_->marker = std::move(marker); }
  ~WorkerHold() { release(); }

  std::function<void(const QString&)> recorder();
  bool reached() const;
  void release();

 private:
  struct Shared {
    QString marker;
    mutable std::mutex mutex;
    std::condition_variable released;
    bool reached = false;
    bool open = false;
  };
  std::shared_ptr<Shared> shared_;
};

class DatabaseTest : public ::testing::Test {
 protected:
  QString databaseFile() const;
  // A new AppDatabase on the folder's file; it opens at its first statement.
  // `trace` sees every statement SQLite starts (StatementLog, WorkerHold).
  std::shared_ptr<AppDatabase> openDatabase(std::function<void(const QString&)> trace = {}) const;

  TempAppFolder folder;
};

}  // namespace morvado::testing
