/*
 * Opens the test database with a statement log attached, writes items, customers and bills
 * straight into its tables, and reads rows back for comparison. The helpers pass their tasks to
 * run() and return plain values, so a test reads as a list of steps. The bill helpers bypass the
 * application's own billing code: they store the rows and neither move stock nor touch a customer.
 * Failures are set up with SQLite triggers, which stay in the database for the rest of the test.
 */
#include "billing/bill_store_fixture.h"

#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"


namespace morvado::testing {

namespace {

// The bill goes first because its lines need the new id. Bill and lines are taken by value, as the
// coroutine may still need them after it has been suspended. No transaction is opened, so a
// failing line leaves the earlier rows stored.
Task<std::int64_t> insertBill(std::shared_ptr<AppDatabase> database, BillsCompanion bill, std::vector<LineSpec> lines) {
  Task<std::int64_t> insertingBill = database->insert(database->bills(), std::move(bill));
  const std::int64_t billId = co_await std::move(insertingBill);
  for (const LineSpec& line : lines) {
    // The unit price is worked out from the line total, 40 / 2 = 20 for two teas, so a quantity of
    // 0 must not be passed.
    BillItemsCompanion item =
        BillItemsCompanion::insert(billId, line.name, line.total / line.quantity, line.taxPercent, line.quantity,
                                   line.total, {.itemId = line.itemId, .stockQty = line.stockQty});
    Task<std::int64_t> insertingLine = database->insert(database->billItems(), std::move(item));
    co_await std::move(insertingLine);
  }
  co_return billId;
}

// Works for a table whose rows have an id and toString(). The table is passed by pointer and must
// outlive the task. Ordering by id keeps two readings comparable line by line.
template <class T>
Task<QStringList> rowsText(std::shared_ptr<AppDatabase> database, const T* table) {
  Task<std::vector<typename T::Row>> reading = database->select(*table).orderBy({table->id.asc()}).get();
  const std::vector<typename T::Row> rows = co_await std::move(reading);
  QStringList texts;
  for (const auto& row : rows) texts << row.toString();
  co_return texts;
}

}  // namespace

// Called from the initialiser of db, so folder and statementLog must stay declared above db in the
// class.
std::shared_ptr<AppDatabase> BillStoreTest::openDatabase() {
  LazyConnection connection = openConnection(folder.paths());
  // The callback runs on the database's worker, hence the lock. It holds its own share of the log,
  // which therefore lives as long as the connection does.
  connection.statementTrace = [log = statementLog](const QString& statement) {
    std::lock_guard lock(log->mutex);
    log->statements << statement;
  };
  return std::make_shared<AppDatabase>(std::move(connection));
}

QStringList BillStoreTest::statements() const {
  // Returns a copy made under the lock, since the worker may append while the test looks at the
  // list.
  std::lock_guard lock(statementLog->mutex);
  return statementLog->statements;
}

std::int64_t BillStoreTest::addItem(const QString& name, double stock) {
  // Items need a category; it is made with the first item and reused, with 0 meaning that there is
  // none yet.
  if (categoryId_ == 0) {
    categoryId_ = run(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("General"))));
  }
  return run(db->insert(db->items(), ItemsCompanion::insert(name, categoryId_, 10, {.stockQty = stock})));
}

std::int64_t BillStoreTest::addBill(const QDateTime& time, const std::vector<LineSpec>& lines,
                                    std::optional<double> total, BillsCompanion extra) {
  // The time and total set in `extra` are overwritten by the arguments, while a payment mode set
  // there is kept. Lines of 40, 35 and 5 give 80 unless a total is passed.
  double sum = 0;
  for (const LineSpec& line : lines) sum += line.total;
  extra.billDateTime = time;
  extra.totalAmount = total.value_or(sum);
  if (!extra.paymentMode.present()) extra.paymentMode = QStringLiteral("Cash");
  return run(insertBill(db, std::move(extra), lines));
}

std::int64_t BillStoreTest::addCustomer(const QString& name, const QString& phone, CustomersCompanion extra) {
  extra.name = name;
  extra.phone = phone;
  return run(db->insert(db->customers(), std::move(extra)));
}

void BillStoreTest::failStockWritesOf(std::int64_t itemId) {
  // The item id fills both %1 places, so each item gets a trigger of its own name and several
  // items can fail in one test. A second call for the same item would fail, as the name is taken.
  run(db->customStatement(QStringLiteral("CREATE TRIGGER fail_stock_%1 BEFORE INSERT ON stock_movements "
                                         "WHEN NEW.item_id = %1 BEGIN SELECT RAISE(ABORT, 'stock write failed'); END")
                              .arg(itemId)));
}

void BillStoreTest::failCustomerWrites() {
  // Blocks updates only, so a customer can still be added afterwards.
  run(db->customStatement(QStringLiteral("CREATE TRIGGER fail_customers BEFORE UPDATE ON customers "
                                         "BEGIN SELECT RAISE(ABORT, 'customer write failed'); END")));
}

Customer BillStoreTest::customerRow(std::int64_t id) {
  return run(db->select(db->customers()).where(db->customers().id.equals(id)).getSingle());
}

Bill BillStoreTest::billRow(std::int64_t id) {
  return run(db->select(db->bills()).where(db->bills().id.equals(id)).getSingle());
}

std::vector<BillItem> BillStoreTest::lineRows(std::int64_t billId) {
  const auto& lines = db->billItems();
  return run(db->select(lines).where(lines.billId.equals(billId)).orderBy({lines.id.asc()}).get());
}

std::vector<StockMovement> BillStoreTest::movements() {
  const auto& moves = db->stockMovements();
  // In the order of writing, which lets tests pick movements by index.
  return run(db->select(moves).orderBy({moves.id.asc()}).get());
}

double BillStoreTest::stockOf(std::int64_t itemId) {
  return run(db->select(db->items()).where(db->items().id.equals(itemId)).getSingle()).stockQty;
}

std::int64_t BillStoreTest::count(const QString& table) {
  // The name is joined into the text because SQLite cannot bind a table name as a parameter.
  const std::vector<QueryRow> rows = run(db->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM ") + table).get());
  return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

// Adds up three counts, so 0 means that every line has its parent; a higher figure does not tell
// which table is at fault.
std::int64_t BillStoreTest::orphanRows() {
  const std::vector<QueryRow> rows =
      run(db
              ->customSelect(QStringLiteral(
                  "SELECT (SELECT COUNT(*) FROM bill_items WHERE bill_id NOT IN (SELECT id FROM bills))"
                  " + (SELECT COUNT(*) FROM archived_bill_items WHERE bill_id NOT IN (SELECT id FROM archived_bills))"
                  " + (SELECT COUNT(*) FROM sales_return_items WHERE return_id NOT IN (SELECT id FROM sales_returns)) "
                  "AS c"))
              .get());
  return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

QStringList BillStoreTest::billTablesText() {
  // The tables always follow in the same order, so two of these lists can be compared directly.
  QStringList texts = run(rowsText(db, &db->bills()));
  texts << run(rowsText(db, &db->billItems()));
  texts << run(rowsText(db, &db->archivedBills()));
  texts << run(rowsText(db, &db->archivedBillItems()));
  return texts;
}

}  // namespace morvado::testing
