#include "core/database/schema_migrations.h"

#include "core/database/database_errors.h"
#include "core/database/generated/generated_app_database.h"
#include "core/database/sales_summary.h"
#include "core/database/schema_history.h"
#include "core/database/sqlite_session.h"
#include "core/database/table_info.h"

#include <QStringList>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvado {

namespace {

// A line table rebuilt so that item_id may be NULL: its eleven columns as the
// rebuilt table declares them. quantity is INTEGER here; SQLite keeps a
// fractional value in it as a real, and readers read it as a real either way.
struct LineTable {
  const char* name;
  QStringList columnLines;
  bool autoIncrement;
};

QStringList lineColumns(const char* idLine, const char* parentLine, const char* itemLine, const char* taxLine) {
  return {QString::fromLatin1(idLine),
          QString::fromLatin1(parentLine),
          QString::fromLatin1(itemLine),
          QStringLiteral("item_name TEXT NOT NULL"),
          QStringLiteral("item_price REAL NOT NULL"),
          QString::fromLatin1(taxLine),
          QStringLiteral("discount_percent REAL NOT NULL DEFAULT 0"),
          QStringLiteral("discount_amount REAL NOT NULL DEFAULT 0"),
          QStringLiteral("hsn_code TEXT"),
          QStringLiteral("quantity INTEGER NOT NULL"),
          QStringLiteral("total REAL NOT NULL")};
}

const std::vector<LineTable>& lineTables() {
  static const std::vector<LineTable> tables{
      {"quotation_items",
       lineColumns("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
                   "quotation_id INTEGER NOT NULL REFERENCES quotations(id) ON DELETE CASCADE",
                   "item_id INTEGER REFERENCES items(id)", "tax_percent REAL NOT NULL DEFAULT 0"),
       true},
      {"bill_items",
       lineColumns("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
                   "bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE",
                   "item_id INTEGER REFERENCES items(id)", "tax_percent REAL NOT NULL"),
       true},
      {"archived_bill_items",
       lineColumns("id INTEGER NOT NULL PRIMARY KEY", "bill_id INTEGER NOT NULL", "item_id INTEGER",
                   "tax_percent REAL NOT NULL"),
       false},
  };
  return tables;
}

// The statements of one step, all inside the step's transaction.
class Migrator {
 public:
  explicit Migrator(SqliteSession& session) : session_(session) {}

  void run(const QString& sql) { session_.run(sql); }

  void createTables(std::initializer_list<const char*> tables) {
    for (const char* table : tables) run(schemaTable(table).createTableStatement());
  }

  // Each column with its current definition. A table made earlier in the same
  // upgrade has every current column already: its duplicate is skipped.
  void addColumns(const char* table, std::initializer_list<const char*> columns) {
    const TableInfo& info = schemaTable(table);
    for (const char* column : columns) {
      const int index = info.columnIndex(QString::fromLatin1(column));
      if (index < 0) throw std::logic_error(std::string("The table ") + table + " has no column " + column);
      try {
        run(info.addColumnStatement(index));
      } catch (const SqliteException& error) {
        if (!error.message().contains(QLatin1String("duplicate column name")) &&
            !error.message().contains(QLatin1String("already exists"))) {
          throw;
        }
      }
    }
  }

  void rebuildWithNullableItemId(const LineTable& table) {
    const QString name = QString::fromLatin1(table.name);
    const QString rebuilt = name + QStringLiteral("_new");
    // An earlier program could stop between the drop and the rename: then the
    // rebuilt table holds every row and is the one to keep. Any other leftover
    // is an unfinished copy of a table that is still there.
    if (!tableExists(name) && tableExists(rebuilt)) {
      run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, name));
    }
    run(QStringLiteral("DROP TABLE IF EXISTS ") + rebuilt);

    run(QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(rebuilt, table.columnLines.join(QStringLiteral(",\n  "))));
    QStringList names;
    for (const QString& line : table.columnLines) names << line.section(QLatin1Char(' '), 0, 0);
    const QString columns = names.mid(0, 6).join(QStringLiteral(", ")) + QStringLiteral(",\n  ") +
                            names.mid(6).join(QStringLiteral(", "));
    run(QStringLiteral("INSERT INTO %1 (\n  %2\n)\nSELECT\n  %2\nFROM %3").arg(rebuilt, columns, name));
    if (table.autoIncrement) keepSequence(name, rebuilt);
    run(QStringLiteral("DROP TABLE ") + name);
    run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, name));
  }

 private:
  bool tableExists(const QString& name) {
    const StatementResult found = session_.run(
        QStringLiteral("SELECT COUNT(*) AS c FROM sqlite_master WHERE type = 'table' AND name = ?"), {name});
    return found.rows.front().read<std::int64_t>(QStringLiteral("c")) > 0;
  }

  // The copy starts the new table's sequence at its highest id; ids of lines
  // deleted above it were handed out already and must not come again.
  void keepSequence(const QString& from, const QString& to) {
    session_.run(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT seq FROM sqlite_sequence WHERE name = ?1) "
                                "WHERE name = ?2 AND seq < (SELECT seq FROM sqlite_sequence WHERE name = ?1)"),
                 {from, to});
    session_.run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?2, seq FROM sqlite_sequence "
                                "WHERE name = ?1 AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?2)"),
                 {from, to});
  }

  SqliteSession& session_;
};

struct UpgradeStep {
  int version;  // the version a file has once the step has run
  // Runs only for a file of the version just before, not for every older one.
  bool onlyFromPreviousVersion;
  void (*apply)(Migrator&);

  bool appliesTo(int storedVersion) const {
    return onlyFromPreviousVersion ? storedVersion == version - 1 : storedVersion < version;
  }
};

const std::vector<UpgradeStep>& upgradeSteps() {
  static const std::vector<UpgradeStep> steps{
      {2, true, [](Migrator& m) { m.addColumns("bills", {"original_bill_id", "is_modified", "modified_at"}); }},
      {3, false, [](Migrator& m) { m.addColumns("bills", {"customer_phone"}); }},
      {4, false, [](Migrator&) {}},
      {5, false,
       [](Migrator& m) {
         m.addColumns("items", {"hsn_code", "discount_percent", "discount_amount"});
         m.addColumns("bill_items", {"hsn_code", "discount_percent", "discount_amount"});
       }},
      {6, false,
       [](Migrator& m) {
         m.createTables({"customers"});
         m.addColumns("bills", {"customer_id"});
       }},
      {7, false,
       [](Migrator& m) {
         m.createTables({"archived_bills", "archived_bill_items"});
         m.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_bills_bill_date_time ON bills (bill_date_time)"));
         m.run(QStringLiteral(
             "CREATE INDEX IF NOT EXISTS idx_archived_bills_bill_date_time ON archived_bills (bill_date_time)"));
       }},
      {8, false,
       [](Migrator& m) {
         m.createTables({"quotations", "quotation_items"});
         m.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_quotations_created ON quotations (created_at)"));
       }},
      {9, false,
       [](Migrator& m) {
         m.createTables(
             {"sales_returns", "sales_return_items", "suppliers", "purchase_orders", "purchase_order_lines"});
       }},
      {10, false,
       [](Migrator& m) {
         m.addColumns("bills", {"bill_number"});
         m.addColumns("archived_bills", {"bill_number"});
         m.run(QStringLiteral("UPDATE bills SET bill_number = id WHERE bill_number IS NULL"));
         m.run(QStringLiteral("UPDATE archived_bills SET bill_number = id WHERE bill_number IS NULL"));
       }},
      {11, false,
       [](Migrator& m) {
         for (const LineTable& table : lineTables()) m.rebuildWithNullableItemId(table);
       }},
      {12, false, [](Migrator& m) { m.addColumns("items", {"unlimited_stock"}); }},
      {13, false,
       [](Migrator& m) {
         m.addColumns("items", {"sort_order"});
         m.run(QStringLiteral("UPDATE items SET sort_order = id WHERE sort_order = 0"));
       }},
      {14, false, [](Migrator& m) { m.addColumns("items", {"price_includes_tax"}); }},
      {15, false, [](Migrator& m) { m.addColumns("items", {"sell_unit"}); }},
      {16, false,
       [](Migrator& m) {
         for (const char* table : {"bills", "archived_bills"}) {
           m.addColumns(table, {"status", "voided_at", "void_reason", "voided_by", "staff_id", "staff_name",
                                "shift_id", "order_type", "table_label", "loyalty_points_earned",
                                "loyalty_points_redeemed"});
         }
         m.addColumns("items", {"cost_price", "low_stock_threshold"});
         m.addColumns("bill_items", {"cost_price"});
         m.addColumns("archived_bill_items", {"cost_price"});
         m.addColumns("customers", {"loyalty_points"});
         m.createTables({"expenses", "shifts", "held_bills", "item_modifiers", "staff_users"});
         m.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (expense_date)"));
       }},
      {17, false,
       [](Migrator& m) {
         for (const char* table : {"bills", "archived_bills"}) {
           m.addColumns(table, {"customer_gstin", "place_of_supply", "invoice_no"});
         }
         m.addColumns("customers", {"gstin", "state_code"});
         m.addColumns("sales_returns", {"credit_note_no"});
       }},
      {18, false,
       [](Migrator& m) {
         m.createTables({"item_price_presets"});
         m.addColumns("bill_items", {"stock_qty"});
         m.addColumns("archived_bill_items", {"stock_qty"});
       }},
      {19, false,
       [](Migrator& m) {
         m.addColumns("staff_users", {"phone", "designation", "joining_date", "salary_type", "salary_amount"});
         m.createTables({"staff_attendance"});
         m.run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_staff_attendance_date ON staff_attendance (date)"));
       }},
      {20, false,
       [](Migrator& m) {
         m.addColumns("suppliers", {"contact_person", "email", "gstin", "address", "opening_balance", "is_active"});
         m.addColumns("purchase_orders", {"invoice_no", "notes"});
         m.createTables({"supplier_payments", "stock_movements"});
         m.run(QStringLiteral(
             "CREATE INDEX IF NOT EXISTS idx_stock_movements_item ON stock_movements (item_id, created_at)"));
       }},
      {21, false, [](Migrator& m) { m.createTables({"app_notifications"}); }},
      {22, false, [](Migrator& m) { m.createTables({"recipe_ingredients"}); }},
      {23, false,
       [](Migrator& m) {
         m.addColumns("held_bills", {"bill_printed_at", "reserved_bill_number"});
         m.createTables({"kot_tickets"});
       }},
      // An older file gets kot_tickets with these columns from the step before.
      {24, true, [](Migrator& m) { m.addColumns("kot_tickets", {"kitchen_status", "kitchen_updated_at"}); }},
      // The day a table's bill number was reserved; invoice and credit-note numbers get their unique indexes
      // at the open that follows (a file holding one twice opens without it).
      {25, false, [](Migrator& m) { m.addColumns("held_bills", {"bill_number_reserved_at"}); }},
      // A held cart's estimate; a bill's buyer address and each line's unit, as sold.
      {26, false,
       [](Migrator& m) {
         m.addColumns("held_bills", {"quotation_id"});
         m.addColumns("bills", {"customer_address"});
         m.addColumns("archived_bills", {"customer_address"});
         m.addColumns("bill_items", {"sell_unit"});
         m.addColumns("archived_bill_items", {"sell_unit"});
       }},
      // The sales summary the reports read, its indexes and triggers, and its rows from the bills there are.
      {27, false,
       [](Migrator& m) {
         m.createTables({"sales_quarter_hours", "sales_line_days"});
         for (const QString& index : salesSummaryIndexStatements()) m.run(index);
         for (const QString& trigger : salesSummaryTriggerStatements()) m.run(trigger);
         for (const QString& statement : salesSummaryRebuildStatements()) m.run(statement);
       }},
  };
  return steps;
}

QString versionStatement(int version) { return QStringLiteral("PRAGMA user_version = %1;").arg(version); }

}  // namespace

void upgradeSchema(SqliteSession& session, int storedVersion, int targetVersion) {
  const std::vector<UpgradeStep>& steps = upgradeSteps();
  if (steps.back().version != targetVersion) {
    throw std::logic_error("The upgrade steps end at version " + std::to_string(steps.back().version) +
                           ", not at " + std::to_string(targetVersion));
  }
  Migrator migrator(session);
  int reached = storedVersion;
  for (const UpgradeStep& step : steps) {
    if (!step.appliesTo(storedVersion)) continue;
    session.run(QStringLiteral("BEGIN"));
    try {
      step.apply(migrator);
      session.run(versionStatement(step.version));
    } catch (...) {
      session.rollback();
      throw;
    }
    session.commit();
    reached = step.version;
  }
  if (reached != targetVersion) session.run(versionStatement(targetVersion));
}

}  // namespace morvado
