/*
 * Inserts rows through the typed companions into a database from the fixture and checks what the
 * schema gives back: defaults, length bounds, unique keys, column counts and row class names. The
 * defaults and length tests are driven by lists of cases, where a lambda hides the differing table
 * and companion types and the loop below does the checking. Expected defaults are kept as JSON
 * text and compared key by key with the stored row. The later tests follow a bill from the live
 * tables to the archive tables and back, and the last one checks the stock movement codes without
 * a database.
 */
#include "database/database_fixture.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/database_errors.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/database/generated/purchase_order_lines_table.h"
#include "core/database/generated/purchase_orders_table.h"
#include "core/database/generated/quotation_items_table.h"
#include "core/database/generated/quotations_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/database/generated/shifts_table.h"
#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/database/generated/supplier_payments_table.h"
#include "core/database/generated/suppliers_table.h"
#include "features/inventory/data/stock_movement_type.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace morvado::testing {
namespace {

using Json = nlohmann::ordered_json;
using DatabasePtr = std::shared_ptr<AppDatabase>;

// A whole second on purpose: stored date-times drop their milliseconds, so a value with some would
// not come back equal.
const QDateTime kMorning = QDateTime(QDate(2024, 6, 1), QTime(9, 0));

// Inserts through `inserting`, then reads the new row back as JSON.
Task<Json> insertedRowJson(DatabasePtr db, QString table, Task<std::int64_t> inserting,
                           std::function<Json(const QueryRow&)> read) {
  // The parameters are taken by value so that they live in the coroutine's frame while it is
  // suspended. The insert must finish first, because its result is the id that the select looks
  // for.
  const std::int64_t id = co_await std::move(inserting);
  // A table name cannot be bound as a parameter, so it is put into the SQL text, while the id is
  // bound to the question mark.
  const CustomSelect query = db->customSelect(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
  // The select is kept in a named local so that it outlives the await on the task made from it.
  Task<std::vector<QueryRow>> reading = query.get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  // The bounds-checked access turns a missing row into an exception instead of undefined
  // behaviour.
  co_return read(rows.at(0));
}

// Pairs an insert with the reader of the same table, so that a case needs to name just the table
// and the companion. It is a plain function, not a coroutine: it builds the insert task and hands
// it on to insertedRowJson. The table pointer refers into the database, which the shared pointer
// passed along keeps alive.
template <class T>
Task<Json> insertAsJson(DatabasePtr db, const T* table, typename T::Companion record) {
  // The task is made before the database pointer is moved away in the next statement; folded into
  // that call, it could be evaluated after the move.
  Task<std::int64_t> inserting = db->insert(*table, std::move(record));
  return insertedRowJson(std::move(db), T::tableInfo().name(), std::move(inserting),
                         [](const QueryRow& row) { return T::read(row, QString()).toJson(); });
}

// One table's expectation: the insert to run, the values its row must then hold, and the members
// that take the current time.
struct DefaultsCase {
  // Used in failure messages to tell the cases apart; the insert itself gets its table from the
  // lambda.
  const char* table;
  // Gives back the stored row as JSON, which lets tables with unrelated row types share one list
  // and one loop.
  std::function<Task<Json>(DatabasePtr)> insertRequiredOnly;
  const char* expected;  // JSON of every member but the id and the "now" ones; "morning" stands for kMorning
  // JSON keys whose value depends on when the test runs, so they are checked against a time window
  // instead of a fixed value.
  std::vector<std::string> stampedNow;
};

// Each expected text repeats the values handed to the insert and adds the defaults for the rest.
// Long texts are split into adjacent raw literals, which the language joins into one, so a comma
// has to stand at the end of each part that is continued. A new column with a default must be
// added to its table's text here, or to the stamped keys.
std::vector<DefaultsCase> defaultsCases() {
  return {
      {"categories", [](DatabasePtr db) { return insertAsJson(db, &db->categories(), CategoriesCompanion::insert("Tea")); },
       R"({"name":"Tea","imagePath":null,"isActive":true})",
       {"createdAt"}},
      {"items",
       [](DatabasePtr db) { return insertAsJson(db, &db->items(), ItemsCompanion::insert("Chai", 1, 10.0)); },
       R"({"name":"Chai","code":null,"categoryId":1,"price":10.0,"taxPercent":0.0,"discountPercent":0.0,)"
       R"("discountAmount":0.0,"hsnCode":null,"imagePath":null,"stockQty":0.0,"unlimitedStock":false,)"
       R"("isActive":true,"sortOrder":0,"priceIncludesTax":false,"sellUnit":"NOS","costPrice":null,)"
       R"("lowStockThreshold":null})",
       {}},
      {"customers",
       [](DatabasePtr db) { return insertAsJson(db, &db->customers(), CustomersCompanion::insert("Meena", "9000")); },
       R"({"name":"Meena","phone":"9000","email":null,"address":null,"notes":null,"totalSpend":0.0,)"
       R"("visitCount":0,"loyaltyPoints":0,"gstin":null,"stateCode":null})",
       {"createdAt"}},
      {"bills", [](DatabasePtr db) { return insertAsJson(db, &db->bills(), BillsCompanion::insert(120.0, "Cash")); },
       R"({"totalAmount":120.0,"taxAmount":0.0,"discountAmount":0.0,"paymentMode":"Cash","customerName":null,)"
       R"("customerPhone":null,"customerId":null,"originalBillId":null,"isModified":false,"modifiedAt":null,)"
       R"("billNumber":null,"status":null,"voidedAt":null,"voidReason":null,"voidedBy":null,"staffId":null,)"
       R"("staffName":null,"shiftId":null,"orderType":null,"tableLabel":null,"loyaltyPointsEarned":null,)"
       R"("loyaltyPointsRedeemed":null,"customerGstin":null,"placeOfSupply":null,"invoiceNo":null,)"
       R"("customerAddress":null})",
       {"billDateTime"}},
      {"bill_items",
       [](DatabasePtr db) {
         // The total is given by the caller and not worked out by the insert: 10.0 times 0.25 is
         // 2.5, and 5 percent tax makes 2.625, passed as 2.63.
         return insertAsJson(db, &db->billItems(), BillItemsCompanion::insert(1, "Chai", 10.0, 5.0, 0.25, 2.63));
       },
       R"({"billId":1,"itemId":null,"itemName":"Chai","itemPrice":10.0,"taxPercent":5.0,"discountPercent":0.0,)"
       R"("discountAmount":0.0,"hsnCode":null,"quantity":0.25,"total":2.63,"costPrice":null,"stockQty":null,)"
       R"("sellUnit":null})",
       {}},
      {"archived_bills",
       [](DatabasePtr db) {
         // Unlike a live bill, an archived one has to be given its date, so billDateTime stands in
         // the expected text and nothing is stamped.
         return insertAsJson(db, &db->archivedBills(), ArchivedBillsCompanion::insert(kMorning, 5.0, "Card"));
       },
       R"({"billDateTime":morning,"totalAmount":5.0,"taxAmount":0.0,"discountAmount":0.0,"paymentMode":"Card",)"
       R"("customerName":null,"customerPhone":null,"customerId":null,"originalBillId":null,"isModified":false,)"
       R"("modifiedAt":null,"billNumber":null,"status":null,"voidedAt":null,"voidReason":null,"voidedBy":null,)"
       R"("staffId":null,"staffName":null,"shiftId":null,"orderType":null,"tableLabel":null,)"
       R"("loyaltyPointsEarned":null,"loyaltyPointsRedeemed":null,"customerGstin":null,"placeOfSupply":null,)"
       R"("invoiceNo":null,"customerAddress":null})",
       {}},
      {"archived_bill_items",
       [](DatabasePtr db) {
         // The same required columns as a live bill line, here with a total of 10.0 plus 5
         // percent, which is 10.5.
         return insertAsJson(db, &db->archivedBillItems(),
                             ArchivedBillItemsCompanion::insert(1, "Chai", 10.0, 5.0, 1.0, 10.5));
       },
       R"({"billId":1,"itemId":null,"itemName":"Chai","itemPrice":10.0,"taxPercent":5.0,"discountPercent":0.0,)"
       R"("discountAmount":0.0,"hsnCode":null,"quantity":1.0,"total":10.5,"costPrice":null,"stockQty":null,)"
       R"("sellUnit":null})",
       {}},
      {"quotations",
       [](DatabasePtr db) {
         // The validity date stays null unless it is given, while the creation time is filled in.
         return insertAsJson(db, &db->quotations(), QuotationsCompanion::insert("Party order", 1500.0));
       },
       R"({"title":"Party order","validUntil":null,"totalAmount":1500.0,"taxAmount":0.0,"discountAmount":0.0,)"
       R"("customerName":null,"customerPhone":null,"customerId":null,"convertedBillId":null})",
       {"createdAt"}},
      {"quotation_items",
       [](DatabasePtr db) {
         // Here the tax rate is not a required argument and falls back to 0.0, in contrast to bill
         // lines. The item id stays null for a line that names no stock item, and 500.0 times 2.0
         // gives the 1000.0 passed as total.
         return insertAsJson(db, &db->quotationItems(), QuotationItemsCompanion::insert(1, "Custom cake", 500.0, 2.0, 1000.0));
       },
       R"({"quotationId":1,"itemId":null,"itemName":"Custom cake","itemPrice":500.0,"taxPercent":0.0,)"
       R"("discountPercent":0.0,"discountAmount":0.0,"hsnCode":null,"quantity":2.0,"total":1000.0})",
       {}},
      {"sales_returns",
       [](DatabasePtr db) { return insertAsJson(db, &db->salesReturns(), SalesReturnsCompanion::insert(50.0)); },
       R"({"originalBillId":null,"refundTotal":50.0,"refundTax":0.0,"paymentMode":"Cash","notes":null,)"
       R"("creditNoteNo":null})",
       {"returnDateTime"}},
      {"sales_return_items",
       [](DatabasePtr db) {
         // The first two numbers are the return and the item. The item id is required here, where
         // a bill line may leave it null.
         return insertAsJson(db, &db->salesReturnItems(), SalesReturnItemsCompanion::insert(1, 2, "Chai", 1.0, 10.0));
       },
       R"({"returnId":1,"itemId":2,"itemName":"Chai","quantity":1.0,"lineTotal":10.0,"hsnCode":null,)"
       R"("taxPercent":0.0})",
       {}},
      {"suppliers",
       [](DatabasePtr db) { return insertAsJson(db, &db->suppliers(), SuppliersCompanion::insert("Fresh Farms")); },
       R"({"name":"Fresh Farms","phone":null,"notes":null,"contactPerson":null,"email":null,"gstin":null,)"
       R"("address":null,"openingBalance":0.0,"isActive":true})",
       {"createdAt"}},
      {"purchase_orders",
       [](DatabasePtr db) { return insertAsJson(db, &db->purchaseOrders(), PurchaseOrdersCompanion::insert(1)); },
       R"({"supplierId":1,"status":"draft","receivedAt":null,"invoiceNo":null,"notes":null})",
       {"createdAt"}},
      {"purchase_order_lines",
       [](DatabasePtr db) {
         // Order 1, item 2 and a quantity of 2.5; the unit cost may be left out and then counts as
         // 0.0, not null.
         return insertAsJson(db, &db->purchaseOrderLines(), PurchaseOrderLinesCompanion::insert(1, 2, 2.5));
       },
       R"({"purchaseOrderId":1,"itemId":2,"quantity":2.5,"unitCost":0.0})",
       {}},
      {"expenses",
       [](DatabasePtr db) { return insertAsJson(db, &db->expenses(), ExpensesCompanion::insert("Rent", 5000.0)); },
       R"({"category":"Rent","description":"","amount":5000.0,"paymentMode":"Cash","notes":null,)"
       R"("isRecurring":false,"recurrenceInterval":null,"nextDueDate":null,"shiftId":null,"staffName":null})",
       {"expenseDate", "createdAt"}},
      {"shifts",
       [](DatabasePtr db) { return insertAsJson(db, &db->shifts(), ShiftsCompanion::insert({.openingCash = 500.0})); },
       R"({"closedAt":null,"openingCash":500.0,"expectedCash":null,"closingCash":null,"openedBy":null,)"
       R"("closedBy":null,"notes":null})",
       {"openedAt"}},
      {"held_bills",
       [](DatabasePtr db) { return insertAsJson(db, &db->heldBills(), HeldBillsCompanion::insert("Held Bill", "[]")); },
       R"({"label":"Held Bill","itemsJson":"[]","discount":0.0,"tableId":null,"tableLabel":null,)"
       R"("customerId":null,"orderType":null,"note":null,"lastKotItemsJson":null,"billPrintedAt":null,)"
       R"("reservedBillNumber":null,"billNumberReservedAt":null,"quotationId":null})",
       {"heldAt"}},
      {"item_modifiers",
       [](DatabasePtr db) {
         // The first argument is the item the modifier belongs to. A modifier without a price
         // costs 0.0 extra and starts active.
         return insertAsJson(db, &db->itemModifiers(), ItemModifiersCompanion::insert(1, "Extra cheese"));
       },
       R"({"itemId":1,"name":"Extra cheese","extraPrice":0.0,"isActive":true})",
       {}},
      {"staff_users",
       [](DatabasePtr db) { return insertAsJson(db, &db->staffUsers(), StaffUsersCompanion::insert("Asha", "")); },
       R"({"name":"Asha","pinHash":"","role":"cashier","isActive":true,"phone":null,"designation":null,)"
       R"("joiningDate":null,"salaryType":"monthly","salaryAmount":0.0})",
       {"createdAt"}},
      {"item_price_presets",
       [](DatabasePtr db) {
         // The arguments are item, quantity and price in that order, so 0.5 is the quantity and
         // 25.0 the price.
         return insertAsJson(db, &db->itemPricePresets(), ItemPricePresetsCompanion::insert(1, 0.5, 25.0));
       },
       R"({"itemId":1,"quantity":0.5,"price":25.0,"sortOrder":0})",
       {}},
      {"staff_attendance",
       [](DatabasePtr db) {
         // The date column keeps the time of day as well: the expected value is nine in the
         // morning, not midnight of that day.
         return insertAsJson(db, &db->staffAttendance(), StaffAttendanceCompanion::insert(1, kMorning));
       },
       R"({"staffId":1,"date":morning,"status":"present","clockIn":null,"clockOut":null,"note":null})",
       {}},
      {"supplier_payments",
       [](DatabasePtr db) {
         // Supplier and amount are enough: the mode falls back to Cash, and the link to a purchase
         // order stays null.
         return insertAsJson(db, &db->supplierPayments(), SupplierPaymentsCompanion::insert(1, 500.0));
       },
       R"({"supplierId":1,"amount":500.0,"paymentMode":"Cash","note":null,"purchaseOrderId":null,)"
       R"("staffName":null})",
       {"paidAt"}},
      {"stock_movements",
       [](DatabasePtr db) {
         // The change and the balance after it are both stored as given: minus 2.0 leaving 8.0
         // means that 10.0 were there before. The type is passed as its storage code, one of those
         // listed in the StockMovementType test.
         return insertAsJson(db, &db->stockMovements(), StockMovementsCompanion::insert(1, -2.0, 8.0, "sale"));
       },
       R"({"itemId":1,"change":-2.0,"balanceAfter":8.0,"type":"sale","refId":null,"note":null,)"
       R"("staffName":null})",
       {"createdAt"}},
      {"app_notifications",
       [](DatabasePtr db) {
         // A notification without a dedupe key has null there, so it takes no part in the
         // uniqueness of that column.
         return insertAsJson(db, &db->appNotifications(), AppNotificationsCompanion::insert("info", "Welcome"));
       },
       R"({"kind":"info","title":"Welcome","body":null,"route":null,"dedupeKey":null,"readAt":null})",
       {"createdAt"}},
      {"recipe_ingredients",
       [](DatabasePtr db) {
         // Both numbers are item ids, first the item made and then its ingredient, followed by the
         // quantity.
         return insertAsJson(db, &db->recipeIngredients(), RecipeIngredientsCompanion::insert(1, 2, 0.5));
       },
       R"({"itemId":1,"ingredientId":2,"quantity":0.5})",
       {"createdAt"}},
      {"kot_tickets",
       [](DatabasePtr db) { return insertAsJson(db, &db->kotTickets(), KotTicketsCompanion::insert(1, "[]")); },
       R"({"kotNo":1,"tableId":null,"tableLabel":null,"itemsJson":"[]","isAddOn":false,"staffName":null,)"
       R"("status":"open","billId":null,"kitchenStatus":"new","kitchenUpdatedAt":null})",
       {"createdAt"}},
  };
}

using TablesTest = DatabaseTest;

// Turns the text of a case into JSON. The bare word morning is not valid JSON, so it is replaced
// by the milliseconds of kMorning before parsing. The colon is part of the search, which keeps the
// word untouched inside quoted text.
Json expectedRow(const char* text) {
  QString json = QString::fromUtf8(text);
  json.replace(QStringLiteral(":morning"), QStringLiteral(":%1").arg(kMorning.toMSecsSinceEpoch()));
  return Json::parse(json.toStdString());
}

// Runs all cases against one database. Each table is used by one case, so its row gets id 1.
// References are not enforced by these inserts: item 2 is named by several cases though only item
// 1 is ever written.
TEST_F(TablesTest, EveryTableGivesItsDefaultsToAnInsertOfTheRequiredColumnsOnly) {
  const std::vector<DefaultsCase> cases = defaultsCases();
  // Guards against a case being dropped and has to change when one is added. The schema test below
  // counts 28 tables; sales_quarter_hours and sales_line_days are the two without a case here.
  EXPECT_EQ(cases.size(), 26U);
  auto db = openDatabase();
  for (const DefaultsCase& each : cases) {
    // Rounded down to the second because the stored stamp is. With milliseconds kept, a start at
    // 0.850 and a write at 0.900 would give a stamp of 0.000 and fail the lower bound.
    const std::int64_t before = QDateTime::currentSecsSinceEpoch() * 1000;
    // The task is awaited to its end here, so the insert and the read both fall between the two
    // clock readings.
    const Json row = await(each.insertRequiredOnly(db));
    const Json expected = expectedRow(each.expected);
    const std::int64_t after = QDateTime::currentSecsSinceEpoch() * 1000;
    // The extra one is the id. For categories that is 3 expected members plus 1 stamped plus 1, or
    // 5. This catches a column that was added to the table but not to its case, which the
    // key-by-key loop would pass over.
    EXPECT_EQ(row.size(), expected.size() + each.stampedNow.size() + 1) << each.table << ": " << row.dump();
    EXPECT_EQ(row["id"].dump(), "1") << each.table;
    for (const auto& [key, value] : expected.items()) {
      // The printed forms are compared because JSON numbers 10 and 10.0 are equal as values but
      // print differently, so an integer in place of a real is noticed.
      EXPECT_EQ(row[key].dump(), value.dump()) << each.table << "." << key;
    }
    // A stamp lying between the two readings shows that it was taken during this insert and is
    // given in milliseconds, not seconds.
    for (const std::string& key : each.stampedNow) {
      EXPECT_GE(row[key].get<std::int64_t>(), before) << each.table << "." << key;
      EXPECT_LE(row[key].get<std::int64_t>(), after) << each.table << "." << key;
    }
  }
}

// A text column with an upper bound, and an insert that puts a given text into it while its other
// arguments stay valid.
struct LengthCase {
  // The member name as the error message prints it after the bullet.
  const char* column;
  int maximum;
  std::function<Task<std::int64_t>(DatabasePtr, QString)> insertWith;
};

// For each bounded column, tries a text exactly at the limit, one a character longer, and an empty
// one. The first has to be stored and the other two refused with a message that names the column
// and the bound.
TEST_F(TablesTest, TextsWithALengthBoundAreCheckedBeforeWriting) {
  const std::vector<LengthCase> cases{
      {"name", 100, [](DatabasePtr db, QString text) { return db->insert(db->categories(), CategoriesCompanion::insert(text)); }},
      {"name", 100, [](DatabasePtr db, QString text) { return db->insert(db->items(), ItemsCompanion::insert(text, 1, 1.0)); }},
      {"name", 100,
       [](DatabasePtr db, QString text) { return db->insert(db->itemModifiers(), ItemModifiersCompanion::insert(1, text)); }},
      {"name", 100,
       [](DatabasePtr db, QString text) { return db->insert(db->customers(), CustomersCompanion::insert(text, "9000")); }},
      {"phone", 20,
       [](DatabasePtr db, QString text) { return db->insert(db->customers(), CustomersCompanion::insert("Meena", text)); }},
      {"title", 200,
       [](DatabasePtr db, QString text) { return db->insert(db->quotations(), QuotationsCompanion::insert(text, 1.0)); }},
      {"name", 200, [](DatabasePtr db, QString text) { return db->insert(db->suppliers(), SuppliersCompanion::insert(text)); }},
      {"name", 100,
       [](DatabasePtr db, QString text) { return db->insert(db->staffUsers(), StaffUsersCompanion::insert(text, "")); }},
  };
  auto db = openDatabase();
  for (const LengthCase& each : cases) {
    const std::string label = std::string(each.column) + " " + std::to_string(each.maximum);
    // This letter takes three bytes in UTF-8 but one QChar, so a limit of 100 is met with 300
    // bytes. A check that counted bytes would refuse it.
    EXPECT_GT(await(each.insertWith(db, QString(each.maximum, QChar(u'ह')))), 0) << label;
    // One character over the limit is the smallest text that must fail, which pins the bound as
    // inclusive.
    const std::string longer = failureOf(each.insertWith(db, QString(each.maximum + 1, QChar(u'a'))));
    // Only a part of the message is looked for, because it starts with the printed record. As the
    // searched text runs from the introduction straight to the column, the column must also be the
    // first failure listed.
    EXPECT_NE(longer.find(" cannot be used for that because: \n• " + std::string(each.column) + ": Must at most be " +
                          std::to_string(each.maximum) + " characters long.\n"),
              std::string::npos)
        << label << ": " << longer;
    // The lower bound is 1 for all of these columns, so a text without characters fails by its
    // length.
    const std::string empty = failureOf(each.insertWith(db, QString()));
    EXPECT_NE(empty.find("• " + std::string(each.column) + ": Must at least be 1 characters long.\n"), std::string::npos)
        << label << ": " << empty;
  }
  // Categories appears in a single case, so of its three attempts just the one at the limit may be
  // left.
  EXPECT_EQ(await(db->select(db->categories()).get()).size(), 1U) << "refused rows were not written";
}

// Both tables have a key over two columns. For each, the same pair is refused a second time, and a
// pair that differs in one half is accepted.
TEST_F(TablesTest, UniqueKeysOfAttendanceAndRecipesHold) {
  auto db = openDatabase();
  await(db->insert(db->staffAttendance(), StaffAttendanceCompanion::insert(1, kMorning)));
  // The time is equal to the millisecond here. The key compares the stored date value, which
  // includes the time of day.
  EXPECT_THROW(await(db->insert(db->staffAttendance(), StaffAttendanceCompanion::insert(1, kMorning))), SqliteException);
  // The same moment is free for another staff member, so the date alone is not unique.
  EXPECT_GT(await(db->insert(db->staffAttendance(), StaffAttendanceCompanion::insert(2, kMorning))), 0);

  await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(1, 2, 0.5)));
  // The quantity differs from the first row, 1.0 against 0.5, which does not help: it is not part
  // of the key.
  EXPECT_THROW(await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(1, 2, 1.0))),
               SqliteException);
  // An ingredient may be shared between items; item 3 uses the ingredient of item 1.
  EXPECT_GT(await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(3, 2, 1.0))), 0);
}

// Compares the schema's own list of tables with a written one, in both directions: an unknown
// table fails inside the loop, and an absent one fails in the count after it.
TEST_F(TablesTest, EveryTableHasItsColumnCountAndClassNames) {
  // Table name to column count and row class. The counts include the id, so categories has 5: id,
  // name, image path, active flag and creation time. Adding a column means changing its number
  // here.
  const std::map<QString, std::pair<std::size_t, QString>> expected{
      {"categories", {5, "Category"}},          {"items", {18, "Item"}},
      {"customers", {12, "Customer"}},          {"bills", {28, "Bill"}},
      {"bill_items", {14, "BillItem"}},         {"archived_bills", {28, "ArchivedBill"}},
      {"archived_bill_items", {14, "ArchivedBillItem"}}, {"quotations", {11, "Quotation"}},
      {"quotation_items", {11, "QuotationItem"}}, {"sales_returns", {8, "SalesReturn"}},
      {"sales_return_items", {8, "SalesReturnItem"}}, {"suppliers", {11, "Supplier"}},
      {"purchase_orders", {7, "PurchaseOrder"}}, {"purchase_order_lines", {5, "PurchaseOrderLine"}},
      {"expenses", {13, "Expense"}},            {"shifts", {9, "Shift"}},
      {"held_bills", {15, "HeldBill"}},         {"item_modifiers", {5, "ItemModifier"}},
      {"staff_users", {11, "StaffUser"}},       {"item_price_presets", {5, "ItemPricePreset"}},
      {"staff_attendance", {7, "StaffAttendanceData"}}, {"supplier_payments", {8, "SupplierPayment"}},
      {"stock_movements", {9, "StockMovement"}}, {"app_notifications", {8, "AppNotification"}},
      {"recipe_ingredients", {5, "RecipeIngredient"}}, {"kot_tickets", {12, "KotTicket"}},
      {"sales_quarter_hours", {6, "SalesQuarterHour"}}, {"sales_line_days", {10, "SalesLineDay"}},
  };
  std::size_t tables = 0;
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    // The schema list also holds entities that are not tables, and these carry no table pointer.
    if (!entity.table) continue;
    ++tables;
    const auto found = expected.find(entity.table->name());
    // This has to stop the test on failure, because the following lines read through the iterator.
    ASSERT_NE(found, expected.end()) << entity.table->name().toStdString();
    EXPECT_EQ(entity.table->columns().size(), found->second.first) << entity.table->name().toStdString();
    EXPECT_EQ(entity.table->rowClass(), found->second.second);
  }
  // Without this, a table listed above but absent from the schema would go unnoticed, since the
  // loop visits just what the schema has.
  EXPECT_EQ(tables, expected.size());
}

// Archived rows: the same columns as live ones, and the mappers carry every value.

void expectSameColumns(const TableInfo& live, const TableInfo& archived) {
  // Equal lengths are a precondition for the loop, which uses one index for both lists. A fatal
  // check leaves just this helper and not the calling test, so the caller still goes on to its
  // next pair of tables.
  ASSERT_EQ(live.columns().size(), archived.columns().size());
  for (std::size_t i = 0; i < live.columns().size(); ++i) {
    const ColumnInfo& a = live.columns()[i];
    const ColumnInfo& b = archived.columns()[i];
    // Names are compared as text, not as pointers, and position by position, so a different column
    // order fails too.
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.field, b.field);
    EXPECT_EQ(a.kind, b.kind) << a.name;
    // Defaults are not compared, because they do differ: the bill date has one in the live table
    // and none in the archive.
    EXPECT_EQ(a.nullable, b.nullable) << a.name;
  }
}

TEST_F(TablesTest, ArchiveTablesHaveTheColumnsOfTheLiveTables) {
  expectSameColumns(BillsTable::tableInfo(), ArchivedBillsTable::tableInfo());
  expectSameColumns(BillItemsTable::tableInfo(), ArchivedBillItemsTable::tableInfo());
}

// Sends a bill and two lines through the archive mappers and back, and expects rows equal to the
// originals. It then checks that ids are kept, are refused twice, and are not given out again.
TEST_F(TablesTest, ArchivedBillsAndLinesComeBackEqualWithTheirNulls) {
  auto db = openDatabase();
  // Some members are set and others left null, so both kinds have to survive the round trip. The
  // figures belong together: 225.0 with 5 percent tax of 11.25 makes 236.25.
  const Bill bill = await(insertAndRead(
      db, &db->bills(),
      BillsCompanion::insert(236.25, QStringLiteral("UPI"),
                             {.billDateTime = kMorning, .taxAmount = 11.25, .customerName = QStringLiteral("Ravi"),
                              .customerId = 4, .isModified = true, .modifiedAt = kMorning.addSecs(60),
                              .billNumber = 17, .orderType = QStringLiteral("dine_in"),
                              .tableLabel = QStringLiteral("T1 + T2"), .loyaltyPointsEarned = 2,
                              .invoiceNo = QStringLiteral("INV/24-25/0001")})));
  const BillItem line = await(insertAndRead(
      db, &db->billItems(), BillItemsCompanion::insert(bill.id, QStringLiteral("Paneer tikka"), 225.0, 5.0, 1.0, 236.25)));
  // Sets the cost price and stock quantity that the first line leaves null, so these columns are
  // tried with a value and without one.
  const BillItem custom = await(insertAndRead(
      db, &db->billItems(),
      BillItemsCompanion::insert(bill.id, QStringLiteral("Service"), 0.0, 0.0, 0.5, 0.0, {.costPrice = 1.5, .stockQty = 2.0})));

  const ArchivedBillsCompanion archived = archivedBillCompanionFromBill(bill);
  // All 28 columns of the table must be written, nulls included. A member left absent would take
  // the column's default in the archive instead of the bill's own value.
  EXPECT_EQ(archived.toColumns().size(), 28U) << "nulls are present, not absent";
  EXPECT_TRUE(archived.customerPhone.present());
  EXPECT_EQ(archived.customerPhone.value(), std::nullopt);
  await(db->insert(db->archivedBills(), archived));
  // The first line has the lower id and ids are carried over, so sorting by id further down
  // returns the two in this order.
  for (const BillItem& each : {line, custom}) {
    await(db->insert(db->archivedBillItems(), archivedBillItemCompanionFromBillItem(each)));
  }

  // The select can be run more than once. It is used again below, after the refused second copy,
  // to see that the stored row has not changed.
  const SelectQuery<ArchivedBillsTable> archivedBill =
      db->select(db->archivedBills()).where(db->archivedBills().id.equals(bill.id));
  EXPECT_EQ(billFromArchived(await(archivedBill.getSingle())), bill);
  const std::vector<ArchivedBillItem> lines =
      await(db->select(db->archivedBillItems()).orderBy({db->archivedBillItems().id.asc()}).get());
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(billItemFromArchived(lines[0]), line);
  EXPECT_EQ(billItemFromArchived(lines[1]), custom);
  // A line without an item stays without one; the null must not turn into 0.
  EXPECT_EQ(lines[0].itemId, std::nullopt);
  EXPECT_EQ(lines[1].billId, bill.id);

  // The id is kept: a second copy is refused and the first stays as it was.
  ArchivedBillsCompanion again = archivedBillCompanionFromBill(bill.copyWith({.customerName = QStringLiteral("Other")}));
  EXPECT_THROW(await(db->insert(db->archivedBills(), again)), SqliteException);
  EXPECT_EQ(billFromArchived(await(archivedBill.getSingle())), bill);

  // The live row goes; the next bill never takes its id.
  EXPECT_EQ(await(db->deleteWhere(db->bills(), db->bills().id.equals(bill.id))), 1);
  const std::int64_t next = await(db->insert(db->bills(), BillsCompanion::insert(10.0, QStringLiteral("Cash"))));
  // SQLite may hand out the highest id again after its row is deleted, unless the key is declared
  // AUTOINCREMENT. Here that would give a new bill the id of an archived one, and archiving it
  // would fail on the duplicate.
  EXPECT_GT(next, bill.id);
}

// The live table fills in the date itself, but an archived bill must state it, and the check
// happens before the write.
TEST_F(TablesTest, AnArchivedBillNeedsItsDateBecauseTheColumnHasNoDefault) {
  auto db = openDatabase();
  // The record is built member by member because the insert form takes the date as an argument and
  // so could not leave it out.
  Task<std::int64_t> inserting =
      db->insert(db->archivedBills(), ArchivedBillsCompanion{.id = 5, .totalAmount = 1.0, .paymentMode = QStringLiteral("Cash")});
  const std::string message = failureOf(std::move(inserting));
  // The leading line break makes sure that this is an entry of its own in the list of failures.
  EXPECT_NE(message.find("\n• billDateTime: This value was required, but isn't present\n"), std::string::npos) << message;
  EXPECT_EQ(message.find("• id"), std::string::npos) << "the id is not required";
}

// Pins the stored codes, since changing one would make existing rows read as edits. It needs no
// database and so does not use the fixture.
TEST(StockMovementType, StoresEachTypeByItsCodeAndReadsUnknownCodesAsEdit) {
  // The rows stand in the order of StockMovementType::values(), which the loop compares by index.
  // Two codes differ from their C++ names because void and return are keywords.
  const std::vector<std::tuple<StockMovementType, const char*, const char*>> cases{
      {StockMovementType::sale, "sale", "Sale"},
      {StockMovementType::voided, "void", "Bill voided"},
      {StockMovementType::saleReturn, "return", "Sales return"},
      {StockMovementType::purchase, "purchase", "Purchase received"},
      {StockMovementType::stockIn, "stock_in", "Stock in"},
      {StockMovementType::stockOut, "stock_out", "Stock out"},
      {StockMovementType::damage, "damage", "Damaged / expired"},
      {StockMovementType::count, "count", "Physical count"},
      {StockMovementType::edit, "edit", "Edited in inventory"},
      {StockMovementType::import, "import", "Imported"},
  };
  // The sizes must agree before the loop uses one index for both lists, and a new type has to be
  // added here as well.
  ASSERT_EQ(StockMovementType::values().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [type, code, label] = cases[i];
    EXPECT_EQ(StockMovementType::values()[i], type);
    EXPECT_EQ(type.storageCode(), QString::fromLatin1(code));
    EXPECT_EQ(type.label(), QString::fromUtf8(label));
    // The way back: each code must lead to the type it came from, so no two types can share one.
    EXPECT_EQ(StockMovementType::fromStorage(QString::fromLatin1(code)), type);
  }
  // Codes are matched with regard to case, so a capitalised one is unknown. An unknown code falls
  // back to edit instead of failing the read.
  EXPECT_EQ(StockMovementType::fromStorage(QStringLiteral("SALE")), StockMovementType::edit);
  EXPECT_EQ(StockMovementType::fromStorage(QString()), StockMovementType::edit);
}

}  // namespace
}  // namespace morvado::testing
