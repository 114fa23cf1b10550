// What the tests of saved bills share: a real database file in a fresh folder,
// the real customer records, stock or customer writes made to fail by a
// trigger, and short ways to write catalogue items, customers and bills.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/utils/run_task.h"
#include "features/customers/data/customer_repository.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvado {

// Readable failure output for rows.
inline void PrintTo(const Bill& bill, std::ostream* out) { *out << bill.toString().toStdString(); }
inline void PrintTo(const BillItem& line, std::ostream* out) { *out << line.toString().toStdString(); }

}  // namespace morvado

namespace morvado::testing {

// Statements SQLite starts, noted on the database's worker.
struct StatementLog {
  mutable std::mutex mutex;
  QStringList statements;
};

struct LineSpec {
  std::optional<std::int64_t> itemId;
  QString name;
  double quantity = 1;
  double total = 0;
  double taxPercent = 0;
  std::optional<double> stockQty{};
};

class BillStoreTest : public ::testing::Test {
 protected:
  // Closed before the folder goes, so no file of it is still open when the folder is removed.
  void TearDown() override { run(db->close()); }

  template <class T>
  static T run(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }
  // The error a task ends with, or "no error".
  template <class T>
  static std::string failureOf(Task<T> task) {
    try {
      runTaskToCompletion(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }

  std::int64_t addItem(const QString& name, double stock);
  std::int64_t addCustomer(const QString& name, const QString& phone, CustomersCompanion extra = {});
  // From now on every stock movement of the item fails, after the ones before it were written.
  void failStockWritesOf(std::int64_t itemId);
  // From now on every change of a customer row fails.
  void failCustomerWrites();
  // A bill at `time` whose total is the sum of its lines unless given.
  std::int64_t addBill(const QDateTime& time, const std::vector<LineSpec>& lines,
                       std::optional<double> total = std::nullopt, BillsCompanion extra = {});

  Bill billRow(std::int64_t id);
  Customer customerRow(std::int64_t id);
  std::vector<BillItem> lineRows(std::int64_t billId);
  std::vector<StockMovement> movements();
  double stockOf(std::int64_t itemId);
  std::int64_t count(const QString& table);
  // Lines whose bill is not in their table, and return lines without their return.
  std::int64_t orphanRows();
  // Every row of the live and archived bill tables as text, to compare before and after.
  QStringList billTablesText();
  // The statements SQLite started so far.
  QStringList statements() const;

  TempAppFolder folder;
  std::shared_ptr<StatementLog> statementLog = std::make_shared<StatementLog>();
  std::shared_ptr<AppDatabase> db = openDatabase();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<const CustomerRepository> customers = std::make_shared<CustomerRepository>(*db);

 private:
  std::shared_ptr<AppDatabase> openDatabase();
  std::int64_t categoryId_ = 0;
};

}  // namespace morvado::testing
