/*
 * Exercises the typed layer over SQLite: companions that tell absent from null, row classes with
 * JSON, equality and copyWith, typed selects and joins, and streams that follow table changes. A
 * record is checked before any SQL runs, then written with just its present columns, and rows are
 * read back by column name and kind. The fixture gives each test a fresh database and a log of its
 * statements, so that some tests can check the exact SQL. Many expected ids follow from the order
 * of the inserts.
 */
#include "database/database_fixture.h"

#include "core/database/database_errors.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/shifts_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/database/generated/stock_movements_table.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unordered_set>

namespace morvado::testing {
namespace {

// The texts carry no zone, so they are read as local time. A text that cannot be parsed gives an
// invalid date-time.
QDateTime localTime(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

// Base of the tests here, adding a statement log, a database that reports to it, and a helper for
// the category that items refer to.
class TypedLayerTest : public DatabaseTest {
 protected:
  // Must stay above the database member: members are set up in this order, and the database is
  // opened with this log's recorder. It is also destroyed after the database for the same reason.
  StatementLog log;
  std::shared_ptr<AppDatabase> db = openDatabase(log.recorder());

  // Adds a row on each call and returns its id, which is 1 for the first call in a test.
  std::int64_t category() {
    return await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
  }
};

// Checks the SQL as well as the row, since a row alone would not show whether a default came from
// the database or was sent along.
TEST_F(TypedLayerTest, AnInsertFormWritesOnlyItsColumnsAndTheRestTakeTheirDefaults) {
  // Taken in whole seconds like the stored stamp; a finer reading could be later than the stamp it
  // is compared with.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  const AppNotification notice = await(insertAndRead(
      db, &db->appNotifications(), AppNotificationsCompanion::insert(QStringLiteral("info"), QStringLiteral("Hello"))));
  // The creation time is missing from the column list, so SQLite itself fills it in.
  EXPECT_TRUE(log.statements().contains(
      QStringLiteral("INSERT INTO \"app_notifications\" (\"kind\", \"title\") VALUES (?, ?)")));
  EXPECT_EQ(notice.id, 1);
  EXPECT_EQ(notice.kind, QStringLiteral("info"));
  EXPECT_EQ(notice.title, QStringLiteral("Hello"));
  EXPECT_GE(notice.createdAt.toSecsSinceEpoch(), before);
  EXPECT_LE(notice.createdAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
  EXPECT_EQ(notice.body, std::nullopt);
  EXPECT_EQ(notice.route, std::nullopt);
  EXPECT_EQ(notice.dedupeKey, std::nullopt);
  EXPECT_EQ(notice.readAt, std::nullopt);

  // A record with nothing present takes every default.
  const Shift shift = await(insertAndRead(db, &db->shifts(), ShiftsCompanion::insert()));
  EXPECT_EQ(shift.openingCash, 0.0);
  // With no column to list, the statement needs its own form, because SQLite does not accept an
  // empty column list.
  EXPECT_TRUE(log.statements().contains(QStringLiteral("INSERT INTO \"shifts\" DEFAULT VALUES")));
}

// Covers what is checked before a write: required columns on insert, bounds on present values, and
// nulls in columns that do not take them.
TEST_F(TypedLayerTest, ARefusedWriteNamesEveryFailedColumnAndRunsNoSql) {
  // Built without the insert form, which would have asked for the kind and the title.
  AppNotificationsCompanion onlyBody{.body = QStringLiteral("Restock soon")};
  Task<std::int64_t> inserting = db->insert(db->appNotifications(), onlyBody);
  // The whole text is pinned: the record with its members in declaration order, then one line for
  // each failure. Both missing columns are reported at once, not just the first.
  EXPECT_EQ(failureOf(std::move(inserting)),
            "Sorry, AppNotificationsCompanion(id: Value.absent(), kind: Value.absent(), title: Value.absent(), "
            "body: Value(Restock soon), route: Value.absent(), dedupeKey: Value.absent(), createdAt: "
            "Value.absent(), readAt: Value.absent()) cannot be used for that because: \n"
            "• kind: This value was required, but isn't present\n"
            "• title: This value was required, but isn't present\n");
  // This has to come before the call to category below, which runs SQL and would fill the log.
  EXPECT_TRUE(log.statements().isEmpty()) << "not even the open";

  // An update checks present values only: an empty name fails, a present null in a nullable column passes.
  const std::int64_t tea = category();
  Task<int> updating = db->update(db->items(), ItemsCompanion{.name = QString(), .code = std::nullopt},
                                  db->items().categoryId.equals(tea));
  // Caught by hand because the text is examined too; the fatal failure covers the case that
  // nothing is thrown.
  try {
    await(std::move(updating));
    FAIL() << "the update should be refused";
  } catch (const InvalidDataException& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(" cannot be used for that because: \n• name: Must at least be 1 characters long.\n"),
              std::string::npos)
        << message;
    // The null for the code was given on purpose and is allowed, so the list of failures must not
    // mention it.
    EXPECT_EQ(message.find("• code"), std::string::npos) << message;
  }

  // A date-time that is no time is a null, which a non-nullable column refuses.
  Task<std::int64_t> noTime = db->insert(db->shifts(), ShiftsCompanion{.openedAt = QDateTime()});
  const std::string message = failureOf(std::move(noTime));
  // The message differs from the one for a required column that is absent: here a value is
  // present, but it is null.
  EXPECT_NE(message.find("• openedAt: This column is not nullable and doesn't have a default value. Null fields thus "
                         "can't be inserted.\n"),
            std::string::npos)
      << message;
  // Neither refused insert left a row behind.
  EXPECT_EQ(await(db->select(db->shifts()).get()).size(), 0U);
}

// Reads values whose storage type does not match the kind asked for, first through a table class
// and then from a select without a table.
TEST_F(TypedLayerTest, StoredValuesAreReadByColumnKind) {
  const std::int64_t tea = category();
  // Values another writer could leave: 2 in a boolean, an integer in a real, a real and a text in integers.
  await(db->customStatement(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
  // Raw SQL goes past the companion and its checks. The check constraints were switched off just
  // before, so that a 2 can get into the boolean column.
  await(db->customStatement(QStringLiteral("INSERT INTO items (name, category_id, price, is_active, sort_order, "
                                           "stock_qty, unlimited_stock) VALUES (?, ?, 3, 2, 2.9, ' 7 ', 0)"),
                            {QStringLiteral("Odd"), tea}));
  const SelectQuery<ItemsTable> query = db->select(db->items());
  const Item item = await(query.getSingle());
  // Any number but zero counts as true, so the 2 reads as true and the 0 below as false.
  EXPECT_TRUE(item.isActive);
  EXPECT_FALSE(item.unlimitedStock);
  EXPECT_EQ(item.price, 3.0);
  // The fraction is cut off and not rounded: 2.9 gives 2.
  EXPECT_EQ(item.sortOrder, 2);
  EXPECT_EQ(item.stockQty, 7.0);

  // These columns are expressions without a declared type, so the conversion depends on the type
  // asked for in each read.
  const CustomSelect custom =
      db->customSelect(QStringLiteral("SELECT 2.9 AS r, 5 AS i, NULL AS n, '12' AS t, 1717221600 AS d"));
  const std::vector<QueryRow> rows = await(custom.get());
  ASSERT_EQ(rows.size(), 1U);
  const QueryRow& row = rows.front();
  EXPECT_EQ(row.read<std::int64_t>(QStringLiteral("r")), 2);
  EXPECT_EQ(row.read<double>(QStringLiteral("i")), 5.0);
  EXPECT_EQ(row.read<QString>(QStringLiteral("i")), QStringLiteral("5"));
  EXPECT_EQ(row.read<std::int64_t>(QStringLiteral("t")), 12);
  // A null can be read into an optional, while the same column read as a plain double throws
  // further down.
  EXPECT_EQ(row.read<std::optional<double>>(QStringLiteral("n")), std::nullopt);
  // Stored date-times are seconds since the epoch, unlike the milliseconds in JSON.
  EXPECT_EQ(row.read<QDateTime>(QStringLiteral("d")), QDateTime::fromSecsSinceEpoch(1717221600));
  EXPECT_THROW(row.read<double>(QStringLiteral("n")), std::runtime_error);
  // An unknown column is a different error from a null one; out_of_range is not a runtime_error,
  // so the two cannot be mixed up.
  EXPECT_THROW(row.read<double>(QStringLiteral("missing")), std::out_of_range);
}

// Follows one date-time through storage, JSON and text. Milliseconds are lost on the way in, so a
// row can differ from the value it was written with.
TEST_F(TypedLayerTest, DateTimesKeepWholeSecondsAndJsonGivesMilliseconds) {
  const QDateTime opened = localTime("2024-06-01T09:00:00.750");
  const Shift shift = await(insertAndRead(
      db, &db->shifts(), ShiftsCompanion::insert({.openedAt = opened, .openingCash = 500.0, .openedBy = QStringLiteral("Asha")})));
  // The 750 milliseconds are dropped and not rounded up to the next second.
  EXPECT_EQ(shift.openedAt, localTime("2024-06-01T09:00:00.000"));
  const nlohmann::ordered_json json = shift.toJson();
  EXPECT_EQ(json["openedAt"].get<std::int64_t>() % 1000, 0);
  EXPECT_EQ(json["openedAt"].get<std::int64_t>(), localTime("2024-06-01T09:00:00").toMSecsSinceEpoch());
  // A real prints with its decimal, 500.0, and absent values print as null.
  EXPECT_EQ(shift.toString(),
            QStringLiteral("Shift(id: 1, openedAt: 2024-06-01 09:00:00.000, closedAt: null, openingCash: 500.0, "
                           "expectedCash: null, closingCash: null, openedBy: Asha, closedBy: null, notes: null)"));
}

// Uses rows built by hand, so the results depend on the row classes alone.
TEST_F(TypedLayerTest, RowsGiveTheirJsonWithCamelCaseKeysInDeclarationOrder) {
  const AppNotification notice{.id = 7,
                               .kind = QStringLiteral("low_stock"),
                               .title = QStringLiteral("Milk is low"),
                               .body = QStringLiteral("2 left"),
                               .route = QStringLiteral("/stock"),
                               .dedupeKey = QStringLiteral("stock:4"),
                               .createdAt = QDateTime::fromMSecsSinceEpoch(1717221600000),
                               .readAt = std::nullopt};
  // The dump is compared as text, which pins the order of the keys too. Null members are written
  // out and not skipped.
  EXPECT_EQ(notice.toJson().dump(),
            R"({"id":7,"kind":"low_stock","title":"Milk is low","body":"2 left","route":"/stock",)"
            R"("dedupeKey":"stock:4","createdAt":1717221600000,"readAt":null})");
  // The members not named here keep the row class's own initial values, such as the tax rate
  // checked below.
  Item item{.id = 1, .name = QStringLiteral("Chai"), .categoryId = 2, .price = 12.5, .isActive = true};
  const nlohmann::ordered_json json = item.toJson();
  EXPECT_EQ(json["price"].dump(), "12.5");
  // A zero real must still print as 0.0, or a reader of the JSON would take it for an integer.
  EXPECT_EQ(json["taxPercent"].dump(), "0.0");
  EXPECT_EQ(json["isActive"].dump(), "true");
  EXPECT_EQ(json["code"].dump(), "null");
}

// Equality and hash have to agree, since rows are put in hash sets: two equal rows with different
// hashes could both be kept.
TEST_F(TypedLayerTest, RowsCompareAndHashByEveryField) {
  const Category a{.id = 1, .name = QStringLiteral("Tea"), .isActive = true, .createdAt = localTime("2024-06-01T09:00:00")};
  Category b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.createdAt = b.createdAt.toUTC();  // the same instant
  EXPECT_EQ(a, b);
  // Hashing the clock fields or the zone would break this, as the two rows show the same instant
  // in different zones.
  EXPECT_EQ(a.hash(), b.hash());
  b.imagePath = QString();
  EXPECT_NE(a, b) << "an empty text is not null";
  std::unordered_set<Category> set{a, b, a};
  // The third element equals the first and is dropped, leaving one row without an image path and
  // one with an empty text.
  EXPECT_EQ(set.size(), 2U);

  EXPECT_EQ(ColumnValue<double>(2.5), ColumnValue<double>(2.5));
  // A column value can be absent even for a type that has no null, so being absent is not the same
  // as holding a zero.
  EXPECT_NE(ColumnValue<double>(2.5), ColumnValue<double>());
  EXPECT_EQ(ColumnValue<std::optional<QString>>(), ColumnValue<std::optional<QString>>::absent());
  // The difference the companions rely on: a present null writes NULL, while an absent value
  // leaves the column alone.
  EXPECT_NE(ColumnValue<std::optional<QString>>(std::nullopt), ColumnValue<std::optional<QString>>());
  EXPECT_EQ(CategoriesCompanion::insert(QStringLiteral("Tea"), {.isActive = false}).toString(),
            QStringLiteral("CategoriesCompanion(id: Value.absent(), name: Value(Tea), imagePath: Value.absent(), "
                           "isActive: Value(false), createdAt: Value.absent())"));
}

// An argument is a column value, so leaving it out keeps the field and giving a null clears it.
TEST_F(TypedLayerTest, CopyWithReplacesOnlyWhatItIsGiven) {
  const Bill bill{.id = 3, .billDateTime = localTime("2024-06-01T09:00:00"), .totalAmount = 99.5,
                  .paymentMode = QStringLiteral("UPI"), .customerName = QStringLiteral("Ravi"),
                  .customerPhone = QStringLiteral("98450")};
  EXPECT_EQ(bill.copyWith({}), bill);
  // The name is cleared by the explicit null, while the phone is not mentioned and so has to stay.
  const Bill cleared = bill.copyWith({.customerName = std::nullopt, .isModified = true});
  EXPECT_EQ(cleared.customerName, std::nullopt);
  EXPECT_EQ(cleared.customerPhone, bill.customerPhone);
  EXPECT_TRUE(cleared.isModified);
  EXPECT_EQ(cleared.totalAmount, 99.5);

  const Item item{.id = 5, .name = QStringLiteral("Chai"), .categoryId = 1, .price = 10.0,
                  .hsnCode = QStringLiteral("0902"), .stockQty = 4.0, .isActive = false, .costPrice = 6.0};
  const Item repriced = item.copyWith({.price = 12.5});
  // The expected row is a full copy with one change, so the comparison also shows that no other
  // field moved.
  Item expected = item;
  expected.price = 12.5;
  EXPECT_EQ(repriced, expected);
  EXPECT_EQ(item.copyWith({.hsnCode = std::nullopt}).hsnCode, std::nullopt);
  // An explicitly absent value acts like one that is left out: the cost price stays 6.0.
  EXPECT_EQ(item.copyWith({.costPrice = ColumnValue<std::optional<double>>::absent()}).costPrice, 6.0);

  const Customer customer{.id = 2, .name = QStringLiteral("Meena"), .phone = QStringLiteral("9000"),
                          .email = QStringLiteral("m@example.in"), .createdAt = localTime("2024-01-01T10:00:00")};
  const Customer spent = customer.copyWith({.totalSpend = 10.0});
  EXPECT_EQ(spent.totalSpend, 10.0);
  EXPECT_EQ(spent.email, customer.email);
  EXPECT_EQ(spent.createdAt, customer.createdAt);
  EXPECT_EQ(customer.copyWith({.email = std::nullopt}).email, std::nullopt);
  // The flag says whether nulls are left out. Of the 12 columns 4 are null here, which leaves 8.
  const auto columns = customer.toColumns(true);
  EXPECT_EQ(columns.size(), 8U) << "address, notes, gstin and state_code are null and left out";
  EXPECT_EQ(customer.toColumns(false).size(), 12U);

  const StaffUser staff{.id = 1, .name = QStringLiteral("Asha"), .pinHash = QStringLiteral("ab"), .isActive = true};
  // False is a value like any other and must replace the true that was there.
  const StaffUser locked = staff.copyWith({.pinHash = QString(), .isActive = false});
  EXPECT_EQ(locked.pinHash, QString());
  EXPECT_FALSE(locked.isActive);
  EXPECT_EQ(locked.name, staff.name);
}

// Replace takes its target from the row's own id and reports whether such a row was there.
TEST_F(TypedLayerTest, ReplaceWritesTheWholeRowByItsId) {
  Customer customer = await(insertAndRead(db, &db->customers(),
                                          CustomersCompanion::insert(QStringLiteral("Meena"), QStringLiteral("9000"),
                                                                     {.email = QStringLiteral("m@example.in")})));
  // The email goes from a text to null, which shows up in the stored row just if replace writes
  // nulls and does not skip them.
  const Customer updated = customer.copyWith({.email = std::nullopt, .visitCount = 3, .loyaltyPoints = 12});
  EXPECT_TRUE(await(db->replace(db->customers(), updated)));
  const SelectQuery<CustomersTable> query = db->select(db->customers()).where(db->customers().id.equals(customer.id));
  EXPECT_EQ(await(query.getSingle()), updated);

  Customer missing = updated;
  missing.id = 99;
  // No row has id 99. That is reported as false and not as an error.
  EXPECT_FALSE(await(db->replace(db->customers(), missing)));
  missing.name.clear();
  // The row is checked before it is looked for, so the cleared name throws although no row with
  // that id exists.
  EXPECT_THROW(await(db->replace(db->customers(), missing)), InvalidDataException);
}

// Builds a result by hand, as a join would give it, to test the lookup by name without running a
// query.
TEST_F(TypedLayerTest, ResultRowsAreReadByColumnNameWithATablePrefix) {
  // The order differs from the table's, so reading by position would fail. There are two id
  // columns, 4 under the prefix and 99 without it, and the prefixed one has to be used.
  auto columns = std::make_shared<const ResultColumns>(std::vector<QString>{
      QStringLiteral("t1.read_at"), QStringLiteral("t1.kind"), QStringLiteral("t1.id"), QStringLiteral("t1.title"),
      QStringLiteral("t1.created_at"), QStringLiteral("id")});
  const QueryRow row(columns, {SqlValue(), QStringLiteral("update"), std::int64_t{4}, QStringLiteral("New version"),
                               std::int64_t{1717221600}, std::int64_t{99}});
  const AppNotification notice = db->appNotifications().map(row, QStringLiteral("t1"));
  EXPECT_EQ(notice.id, 4);
  EXPECT_EQ(notice.kind, QStringLiteral("update"));
  // The result has no body column at all. For a nullable column that reads as null.
  EXPECT_EQ(notice.body, std::nullopt);
  EXPECT_EQ(notice.createdAt, QDateTime::fromSecsSinceEpoch(1717221600));
  // Without the prefix the row lacks the non-nullable columns.
  EXPECT_THROW(db->appNotifications().map(row), std::runtime_error);
}

// The four items get the ids 1 to 4 in the order of the loop, and the checks below rely on it.
TEST_F(TypedLayerTest, SelectsFilterOrderLimitAndJoin) {
  const std::int64_t tea = category();
  for (const char* name : {"Masala chai", "Green tea", "O'Brien's blend", "Coffee"}) {
    await(db->insert(db->items(), ItemsCompanion::insert(QString::fromUtf8(name), tea, 10.0)));
  }
  const auto& items = db->items();
  // Two calls of where are joined by AND, while the names are joined by OR inside the first. Green
  // tea and O'Brien's blend match the names, and the second condition takes out id 2, which is
  // Green tea.
  const SelectQuery<ItemsTable> teas = db->select(items)
                                           .where(items.name.like(QStringLiteral("%tea%")) ||
                                                  items.name.equals(QStringLiteral("O'Brien's blend")))
                                           .where(!items.id.isIn({2}))
                                           .orderBy({items.name.desc()})
                                           .limit(5);
  std::vector<Item> found = await(teas.get());
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].name, QStringLiteral("O'Brien's blend"));
  // The second argument is the offset: skipping one row gives the ids 2 and 3, and the first of
  // them is 2.
  EXPECT_EQ(await(db->select(items).orderBy({items.id.asc()}).limit(2, 1).get()).front().id, 2);
  // An empty list matches no row instead of producing an error or dropping the filter.
  EXPECT_TRUE(await(db->select(items).where(items.id.isIn({})).get()).empty());
  EXPECT_EQ(await(db->select(items).where(items.id.equals(42)).getSingleOrNull()), std::nullopt);
  // Four rows match. The single-row form allows none or one and throws on more, instead of picking
  // the first.
  EXPECT_THROW(await(db->select(items).getSingleOrNull()), std::runtime_error);
  EXPECT_THROW(await(db->select(items).where(items.id.equals(42)).getSingle()), std::runtime_error);
  // A hostile value stays a value.
  EXPECT_TRUE(await(db->select(items).where(items.name.equals(QStringLiteral("x'; DROP TABLE items; --"))).get()).empty());
  // The table and its four rows are still there after the quoted text was bound as a value.
  EXPECT_EQ(await(db->select(items).get()).size(), 4U);

  const auto& moves = db->stockMovements();
  // The first movement belongs to item 1, and the one after it to item 77, which was never added.
  await(db->insert(moves, StockMovementsCompanion::insert(1, 5.0, 5.0, QStringLiteral("stock_in"))));
  await(db->insert(moves, StockMovementsCompanion::insert(77, -1.0, 0.0, QStringLiteral("sale"))));
  // The outer join keeps movements without an item; an inner join would return just one of the two
  // rows.
  const JoinedSelect history =
      db->select(moves).join({leftOuterJoin(items, items.id.equalsColumn(moves.itemId))}).where(moves.change.isBiggerThan(-10.0));
  const std::vector<TypedResult> rows = await(history.get());
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].readTable(moves).type, QStringLiteral("stock_in"));
  // The nullable form is for the joined side, where all columns are null if nothing matched. Such
  // a row is given back as no value, as the second movement shows.
  EXPECT_EQ(rows[0].readTableOrNull(items)->name, QStringLiteral("Masala chai"));
  EXPECT_EQ(rows[1].readTable(moves).itemId, 77);
  EXPECT_EQ(rows[1].readTableOrNull(items), std::nullopt) << "the item no longer exists";
}

// Uniqueness is not known to the checks on the record, so it comes back from SQLite as another
// exception type.
TEST_F(TypedLayerTest, SqliteConstraintErrorsReachTheCallerAndWriteNothing) {
  await(db->insert(db->appNotifications(),
                   AppNotificationsCompanion::insert(QStringLiteral("low_stock"), QStringLiteral("Milk"),
                                                     {.dedupeKey = QStringLiteral("stock:4")})));
  Task<std::int64_t> duplicate = db->insert(
      db->appNotifications(),
      AppNotificationsCompanion::insert(QStringLiteral("low_stock"), QStringLiteral("Milk again"),
                                        {.dedupeKey = QStringLiteral("stock:4")}));
  try {
    await(std::move(duplicate));
    FAIL() << "the duplicate key should be refused";
  } catch (const SqliteException& error) {
    // The message is SQLite's own and names the column as in the schema, dedupe_key, not as the
    // member dedupeKey.
    EXPECT_EQ(error.message(), QStringLiteral("UNIQUE constraint failed: app_notifications.dedupe_key"));
    // The extended code tells a unique failure from other constraint failures; the primary code is
    // the same for all of them.
    EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
  }
  // SQLite treats nulls as distinct in a unique index, so rows without a key do not clash with
  // each other.
  for (int i = 0; i < 3; ++i) {
    await(db->insert(db->appNotifications(),
                     AppNotificationsCompanion::insert(QStringLiteral("info"), QStringLiteral("No key"))));
  }
  // One keyed row and three without a key; the refused duplicate is not among them.
  EXPECT_EQ(await(db->select(db->appNotifications()).get()).size(), 4U);
}

// Compares each condition with the ids it should select, written as text.
TEST_F(TypedLayerTest, ColumnComparisonsSelectTheRowsTheySay) {
  const QDateTime day = localTime("2024-06-01T00:00:00");
  // Row i has id i + 1, an amount of 100 times that, and the date i days after the first. Notes
  // are set for odd i, so the ids 2 and 4 have them.
  for (int i = 0; i < 5; ++i) {
    await(db->insert(db->expenses(),
                     ExpensesCompanion::insert(QStringLiteral("Rent"), 100.0 * (i + 1),
                                               {.notes = i % 2 ? std::optional<QString>(QStringLiteral("paid")) : std::nullopt,
                                                .expenseDate = day.addDays(i)})));
  }
  const auto& expenses = db->expenses();
  // For the date range, the lower end is included and the upper one is not, so three days give the
  // ids 1 to 3. An empty expression means no filter and selects all rows, and its negation selects
  // none.
  const std::vector<std::pair<const char*, Expression>> cases{
      {"1 2 3", expenses.expenseDate.isBiggerOrEqual(day) && expenses.expenseDate.isSmallerThan(day.addDays(3))},
      {"4 5", expenses.amount.isBiggerThan(300.0)},
      {"1 2 3", expenses.amount.isSmallerOrEqual(300.0)},
      {"1 2", expenses.amount.isSmallerThan(300.0)},
      {"1 2 4 5", expenses.amount.notEquals(300.0)},
      {"2 4", expenses.notes.isNotNull()},
      {"1 3 5", expenses.notes.isNull()},
      {"2 3 5", expenses.id.isNotIn({1, 4})},
      {"1 2 3 4 5", Expression()},
      {"", !Expression()},
      {"1 5", expenses.id.equals(1) || expenses.amount.equals(500.0)},
  };
  for (const auto& [expected, condition] : cases) {
    const std::vector<Expense> rows = await(db->select(expenses).where(condition).orderBy({expenses.id.asc()}).get());
    QStringList ids;
    for (const Expense& row : rows) ids << QString::number(row.id);
    // An empty result joins to an empty text, which is what the negated empty expression expects.
    // The SQL is printed on failure to show which condition it was.
    EXPECT_EQ(ids.join(QLatin1Char(' ')), QString::fromLatin1(expected)) << condition.sql().toStdString();
  }
}

// Watches two queries and counts their emissions one step at a time, waiting for each before the
// next write.
TEST_F(TypedLayerTest, SingleRowAndJoinedWatchesFollowTheirTables) {
  const auto& shifts = db->shifts();
  // Gives the newest shift that is still open, or no value when there is none.
  const Stream<std::optional<Shift>> openShift = db->select(shifts)
                                                      .where(shifts.closedAt.isNull())
                                                      .orderBy({shifts.id.desc()})
                                                      .limit(1)
                                                      .watchSingleOrNull();
  // Declared before the subscription, whose callback refers to it, so that it is destroyed later.
  std::vector<std::optional<std::int64_t>> seen;
  Subscription watching = openShift.listen([&seen](const std::optional<Shift>& shift) {
    seen.push_back(shift ? std::optional<std::int64_t>(shift->id) : std::nullopt);
  });
  // The first emission must have arrived before the insert; otherwise the query might already see
  // the new shift, and the empty start would be missed.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
  const std::int64_t id = await(db->insert(shifts, ShiftsCompanion::insert({.openingCash = 500.0})));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
  // Closing the shift takes it out of the filter, so the stream falls back to no value.
  await(db->update(shifts, ShiftsCompanion{.closedAt = QDateTime::currentDateTime()}, shifts.id.equals(id)));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::optional<std::int64_t>>{std::nullopt, id, std::nullopt}));

  const auto& items = db->items();
  const auto& moves = db->stockMovements();
  int emissions = 0;
  std::size_t lastSize = 0;
  Subscription joined = db->select(moves)
                            .join({leftOuterJoin(items, items.id.equalsColumn(moves.itemId))})
                            .watch()
                            .listen([&](const std::vector<TypedResult>& rows) {
                              ++emissions;
                              lastSize = rows.size();
                            });
  ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));
  category();  // a table the join does not read
  // The join reads items, so this write counts as a change although no movement refers to the item
  // yet and the result is still empty.
  await(db->insert(items, ItemsCompanion::insert(QStringLiteral("Milk"), 1, 30.0)));
  ASSERT_TRUE(waitUntil([&] { return emissions == 2; }));
  await(db->insert(moves, StockMovementsCompanion::insert(1, 5.0, 5.0, QStringLiteral("purchase"))));
  ASSERT_TRUE(waitUntil([&] { return emissions == 3; }));
  // The movement and the milk it refers to make one joined row.
  EXPECT_EQ(lastSize, 1U);
}

// Checks what the table classes report about themselves, and two of the SQL statements kept or
// built from it.
TEST_F(TypedLayerTest, TableClassesDescribeTheirColumnsAndKeys) {
  const auto& attendance = db->staffAttendance();
  EXPECT_EQ(attendance.aliasedName(), QStringLiteral("staff_attendance"));
  ASSERT_EQ(attendance.columnList().size(), 7U);
  // The list holds pointers to the table object's own column members, so it is the address that
  // has to match.
  EXPECT_EQ(attendance.columnList()[2], &attendance.date);
  EXPECT_STREQ(attendance.columnList()[2]->info().field, "date");
  EXPECT_EQ(attendance.primaryKey(), QStringList{QStringLiteral("id")});
  // Keys are given by SQL column names, staff_id and not the member name.
  EXPECT_EQ(attendance.uniqueKeys(), std::vector<QStringList>{QStringList({QStringLiteral("staff_id"), QStringLiteral("date")})});
  EXPECT_TRUE(db->items().uniqueKeys().empty());
  EXPECT_EQ(&db->items(), &db->items()) << "made once per database";
  // SQLite refuses to add a NOT NULL column to a table unless it has a default that is not null,
  // so the default must be part of the statement.
  EXPECT_EQ(ItemsTable::tableInfo().addColumnStatement(ItemsTable::tableInfo().columnIndex(QStringLiteral("sell_unit"))),
            QStringLiteral("ALTER TABLE \"items\" ADD COLUMN \"sell_unit\" TEXT NOT NULL DEFAULT 'NOS';"));
  EXPECT_EQ(db->idxStockMovementsItem().createStatement,
            QStringLiteral("CREATE INDEX idx_stock_movements_item ON stock_movements (item_id, created_at)"));
}

}  // namespace
}  // namespace morvado::testing
