/*
 * Works out which tables and columns the database had at a given schema version, by setting
 * version numbers against the current table definitions. A static list gives each table's first
 * version and its later columns; a column the list doesn't name counts as old as its table.
 * schemaColumnsAt walks that list, takes the column names from the current schema and keeps those
 * whose version is not above the one asked for.
 */
#include "core/database/schema_history.h"

#include "core/database/generated/generated_app_database.h"
#include "core/database/table_info.h"

#include <stdexcept>
#include <string>

namespace morvado {

namespace {

// Both bill tables take their later columns from here, and `since` drops those a table was created
// with. For 7, the columns of versions 2, 3 and 6 are left out and the first one is bill_number at
// 10; columnSince then gives the dropped ones the table's own version.
std::vector<std::pair<const char*, int>> billColumnsSince(int since) {
  std::vector<std::pair<const char*, int>> columns;
  auto add = [&](std::initializer_list<const char*> names, int version) {
    if (version <= since) return;
    for (const char* name : names) columns.emplace_back(name, version);
  };
  add({"original_bill_id", "is_modified", "modified_at"}, 2);
  add({"customer_phone"}, 3);
  add({"customer_id"}, 6);
  add({"bill_number"}, 10);
  add({"status", "voided_at", "void_reason", "voided_by", "staff_id", "staff_name", "shift_id", "order_type",
       "table_label", "loyalty_points_earned", "loyalty_points_redeemed"},
      16);
  add({"customer_gstin", "place_of_supply", "invoice_no"}, 17);
  add({"customer_address"}, 26);
  return columns;
}

}  // namespace

const TableInfo& schemaTable(const char* name) {
  for (const SchemaEntity& entity : GeneratedAppDatabase::allSchemaEntities()) {
    // Index entities have a null table, so the pointer is tested before the name is read.
    if (entity.table != nullptr && entity.table->name() == QLatin1String(name)) return *entity.table;
  }
  throw std::logic_error(std::string("The schema has no table ") + name);
}

const std::vector<TableHistory>& tableHistories() {
  // The names must match the schema's exactly. schemaColumnsAt throws through schemaTable on an
  // unknown table, but a misspelt column goes unnoticed: the real one then counts as old as its
  // table.
  static const std::vector<TableHistory> histories{
      {"categories", 1, {}},
      {"items",
       1,
       {{"hsn_code", 5}, {"discount_percent", 5}, {"discount_amount", 5}, {"unlimited_stock", 12},
        {"sort_order", 13}, {"price_includes_tax", 14}, {"sell_unit", 15}, {"cost_price", 16},
        {"low_stock_threshold", 16}}},
      {"customers", 6, {{"loyalty_points", 16}, {"gstin", 17}, {"state_code", 17}}},
      {"bills", 1, billColumnsSince(1)},
      {"bill_items",
       1,
       {{"hsn_code", 5}, {"discount_percent", 5}, {"discount_amount", 5}, {"cost_price", 16}, {"stock_qty", 18},
        {"sell_unit", 26}}},
      // The archive tables came with the columns the live ones had then, and gained every later one with them.
      {"archived_bills", 7, billColumnsSince(7)},
      {"archived_bill_items", 7, {{"cost_price", 16}, {"stock_qty", 18}, {"sell_unit", 26}}},
      {"quotations", 8, {}},
      {"quotation_items", 8, {}},
      {"sales_returns", 9, {{"credit_note_no", 17}}},
      {"sales_return_items", 9, {}},
      {"suppliers",
       9,
       {{"contact_person", 20}, {"email", 20}, {"gstin", 20}, {"address", 20}, {"opening_balance", 20},
        {"is_active", 20}}},
      {"purchase_orders", 9, {{"invoice_no", 20}, {"notes", 20}}},
      {"purchase_order_lines", 9, {}},
      {"expenses", 16, {}},
      {"shifts", 16, {}},
      {"held_bills",
       16,
       {{"bill_printed_at", 23}, {"reserved_bill_number", 23}, {"bill_number_reserved_at", 25}, {"quotation_id", 26}}},
      {"item_modifiers", 16, {}},
      {"staff_users",
       16,
       {{"phone", 19}, {"designation", 19}, {"joining_date", 19}, {"salary_type", 19}, {"salary_amount", 19}}},
      {"item_price_presets", 18, {}},
      {"staff_attendance", 19, {}},
      {"supplier_payments", 20, {}},
      {"stock_movements", 20, {}},
      {"app_notifications", 21, {}},
      {"recipe_ingredients", 22, {}},
      {"kot_tickets", 23, {{"kitchen_status", 24}, {"kitchen_updated_at", 24}}},
      {"sales_quarter_hours", 27, {}},
      {"sales_line_days", 27, {}},
  };
  return histories;
}

int columnSince(const TableHistory& history, const char* column) {
  for (const auto& [name, version] : history.laterColumns) {
    // Wrapped so that the characters are compared; == on two const char* would compare addresses.
    if (QLatin1String(name) == QLatin1String(column)) return version;
  }
  return history.since;
}

std::map<QString, std::set<QString>> schemaColumnsAt(int version) {
  std::map<QString, std::set<QString>> tables;
  for (const TableHistory& history : tableHistories()) {
    if (history.since > version) continue;
    std::set<QString>& columns = tables[QString::fromLatin1(history.table)];
    for (const ColumnInfo& column : schemaTable(history.table).columns()) {
      // With version 9, bills keeps customer_id, which came at 6, and leaves out bill_number,
      // which came at 10.
      if (columnSince(history, column.name) <= version) columns.insert(QString::fromLatin1(column.name));
    }
  }
  return tables;
}

}  // namespace morvado
