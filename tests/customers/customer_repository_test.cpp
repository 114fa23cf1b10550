/*
 * Runs the customer repository against a real register database and checks phone matching, paging,
 * the running totals and the purchase history. The fixture's helpers write customers, bills and
 * lines straight to the tables, so a test can set up states that the repository itself would not
 * produce. Totals are then read back through getById() and compared as one value. Tests of
 * simultaneous changes spawn two tasks and wait for a shared counter, while the others await one
 * call at a time. Where a call should do no work, the number of SQL statements is compared before
 * and after.
 */
#include "features/customers/data/customer_repository.h"

#include "core/database/batch.h"
#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bill_items_table.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvado::testing {
namespace {

// A fixed instant from which bill dates are counted in whole days, so the expected order does not
// depend on when the tests run.
const QDateTime kMonday = QDateTime::fromSecsSinceEpoch(1'717'372'800);

// The three running totals of a customer, compared exactly. That works for the spend because the
// amounts used, such as 100.5 and 250.25, have exact binary forms.
struct Totals {
  double spend;
  std::int64_t visits;
  std::int64_t points;
  bool operator==(const Totals&) const = default;
};

// GoogleTest finds this function through the type's namespace and uses it to print readable totals
// when a comparison fails.
void PrintTo(const Totals& totals, std::ostream* out) {
  *out << "spend " << totals.spend << ", visits " << totals.visits << ", points " << totals.points;
}

class CustomerRepositoryTest : public RegisterDatabaseTest {
 protected:
  CustomerRepository customers{*db};

  // create() starts a customer with zero totals, so the wanted ones are written with SQL
  // afterwards. Returns the id of the new row.
  std::int64_t addCustomer(const QString& name, const QString& phone, Totals totals = {0, 0, 0}) const {
    const std::int64_t id = await(customers.create({.name = name, .phone = phone}));
    exec(QStringLiteral("UPDATE customers SET total_spend = %1, visit_count = %2, loyalty_points = %3 WHERE id = %4")
             .arg(totals.spend)
             .arg(totals.visits)
             .arg(totals.points)
             .arg(id));
    return id;
  }
  // Dereferences the result without a check, so the id must belong to an existing customer.
  Totals totalsOf(std::int64_t id) const {
    const Customer customer = *await(customers.getById(id));
    return {customer.totalSpend, customer.visitCount, customer.loyaltyPoints};
  }
  QStringList namesOf(const std::vector<Customer>& rows) const {
    QStringList names;
    for (const Customer& row : rows) names << row.name;
    return names;
  }
  // Customer id and phone are independent: a bill can be linked, carry just a phone, have both or
  // have neither. It does not touch the customer's totals.
  std::int64_t addBill(int daysAfterMonday, std::optional<std::int64_t> customerId,
                       std::optional<QString> phone = std::nullopt) const {
    return await(db->insert(db->bills(), BillsCompanion::insert(100, "Cash",
                                                                {.billDateTime = kMonday.addDays(daysAfterMonday),
                                                                 .customerPhone = phone,
                                                                 .customerId = customerId})));
  }
  // The caller picks the id here, unlike for a live bill. The tests use 900 and up, well away from
  // the small ids that the fresh database gives live bills.
  std::int64_t addArchivedBill(std::int64_t id, int daysAfterMonday, std::optional<std::int64_t> customerId,
                               std::optional<QString> phone = std::nullopt) const {
    return await(db->insert(db->archivedBills(), ArchivedBillsCompanion::insert(
                                                     kMonday.addDays(daysAfterMonday), 100, "Cash",
                                                     {.id = id, .customerPhone = phone, .customerId = customerId})));
  }
  // The price is 10 and the tax 0, so a line's amount is ten times its quantity. Passing nullopt
  // as the item id makes a line that belongs to no stored item.
  void addLine(std::int64_t billId, std::optional<std::int64_t> itemId, const QString& name, double quantity) const {
    await(db->insert(db->billItems(),
                     BillItemsCompanion::insert(billId, name, 10, 0, quantity, quantity * 10, {.itemId = itemId})));
  }
  void addArchivedLine(std::int64_t billId, std::int64_t itemId, const QString& name, double quantity) const {
    await(db->insert(db->archivedBillItems(), ArchivedBillItemsCompanion::insert(billId, name, 10, 0, quantity,
                                                                                 quantity * 10, {.itemId = itemId})));
  }
};

TEST_F(CustomerRepositoryTest, PhonesMatchWithoutBlanksDashesAndBrackets) {
  const struct {
    const char* phone;
    const char* matchForm;
  } forms[] = {{"(12) 34-56", "123456"},
               {"12 34 56", "123456"},
               {"123456", "123456"},
               {"+91 98765.43210", "+9198765.43210"},
               {" \t( )-- ", ""}};
  for (const auto& form : forms) {
    // Spaces, tabs, dashes and brackets are dropped, but a plus sign and a dot stay. A phone made
    // of nothing but separators becomes empty.
    EXPECT_EQ(CustomerRepository::normalizePhoneForMatch(QString::fromLatin1(form.phone)),
              QString::fromLatin1(form.matchForm))
        << form.phone;
  }

  // This customer is stored ahead of the others to show that the plus sign counts: "+123456" must
  // not answer a search for "123456".
  addCustomer("Plus", "+123456");
  // This phone and the next both reduce to "123456". The search must return the customer added
  // first, however the number is typed.
  const std::int64_t first = addCustomer("First", "12 34 56");
  addCustomer("Second", "(12)3456");
  for (const char* typed : {"(12) 34-56", "123456", "12-34-56"}) {
    const std::optional<Customer> found = await(customers.findByPhone(QString::fromLatin1(typed)));
    ASSERT_TRUE(found) << typed;
    EXPECT_EQ(found->id, first) << typed;
  }
  EXPECT_EQ(await(customers.findByPhone("0123456")), std::nullopt);

  // A phone that is empty once separators are removed has to be answered without a query, so the
  // statement count must not move.
  const qsizetype before = statements().size();
  EXPECT_EQ(await(customers.findByPhone("   ")), std::nullopt);
  EXPECT_EQ(await(customers.findByPhone("()--")), std::nullopt);
  EXPECT_EQ(statements().size(), before);
}

TEST_F(CustomerRepositoryTest, PagesAreClampedAndSearchedByNameOrPhone) {
  // 505 rows here and 3 below make 508, enough to pass the page limit of 500. A batch avoids
  // awaiting hundreds of separate inserts. Names are padded to three digits so that text order is
  // number order.
  await(db->batch([this](Batch& batch) {
    for (int i = 0; i < 505; ++i) {
      batch.insert(db->customers(), CustomersCompanion::insert(QStringLiteral("Zed %1").arg(i, 3, 10, QLatin1Char('0')),
                                                               QStringLiteral("7000%1").arg(i)));
    }
  }));
  addCustomer("abel", "111");
  addCustomer("Abdul", "222");
  addCustomer("Mira", "93ab45");

  // Names sort by character code, which puts "abel" after "Zed 504". The search text is trimmed
  // and also looks in phones: "ab" finds Abdul, abel and Mira, whose phone is 93ab45. "70005"
  // finds the phones made from 5, from 50 to 59 and from 500 to 504, which is 1 + 10 + 5 = 16
  // rows.
  const struct {
    const char* name;
    int pageSize;
    int offset;
    const char* search;
    std::size_t rows;
    QStringList first;
  } cases[] = {
      {"a page of 0 is one row", 0, 0, "", 1, {"Abdul"}},
      {"pages stop at 500", 1000, 0, "", 500, {"Abdul", "Mira", "Zed 000"}},
      {"a negative offset reads from the start", 2, -5, "", 2, {"Abdul", "Mira"}},
      {"an offset skips", 2, 1, "", 2, {"Mira", "Zed 000"}},
      {"LIKE ignores the case of A to Z", 10, 0, "  ab ", 3, {"Abdul", "Mira", "abel"}},
      {"a percent sign is a wildcard", 3, 0, "%", 3, {"Abdul", "Mira", "Zed 000"}},
      {"an underscore is a wildcard", 3, 0, "_", 3, {"Abdul", "Mira", "Zed 000"}},
      {"by phone", 20, 0, "70005", 16, {"Zed 005", "Zed 050", "Zed 051"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<Customer> page =
        await(customers.listCustomersPage(test.pageSize, test.offset, QString::fromLatin1(test.search)));
    EXPECT_EQ(page.size(), test.rows);
    // Just the leading names are compared; the length of the page is checked on its own above.
    EXPECT_EQ(namesOf(page).mid(0, test.first.size()), test.first);
  }
  // The count applies the same search as the page but no page limit, so it reports 508 where a
  // page stops at 500.
  EXPECT_EQ(await(customers.countCustomers("")), 508);
  EXPECT_EQ(await(customers.countCustomers("  ab ")), 3);
  EXPECT_EQ(await(customers.countCustomers("70005")), 16);
  EXPECT_EQ(await(customers.countCustomers("%")), 508);
}

TEST_F(CustomerRepositoryTest, CreateUpdateAndDeleteTouchOnlyTheCustomersRow) {
  const std::int64_t id = await(customers.create({.name = "Meena", .phone = "98400", .gstin = "33ABCDE1234F1Z5"}));
  Customer meena = *await(customers.getById(id));
  EXPECT_EQ(meena.email, std::nullopt);
  EXPECT_EQ(meena.gstin, QStringLiteral("33ABCDE1234F1Z5"));
  EXPECT_EQ(meena.totalSpend, 0.0);
  EXPECT_EQ(meena.visitCount, 0);
  EXPECT_EQ(meena.loyaltyPoints, 0);

  meena.email = QStringLiteral("meena@example.in");
  EXPECT_TRUE(await(customers.update(meena)));
  // Comparing the whole record shows that the update changed the email and left all other fields
  // as they were.
  EXPECT_EQ(await(customers.getById(id)), meena);

  // Refused records reach the caller and write nothing.
  EXPECT_THROW(await(customers.create({.name = QString(101, QLatin1Char('x')), .phone = "1"})), std::exception);
  // This changes the local copy alone. After the refused update the row is read again, and it must
  // still hold the old phone.
  meena.phone = QString(21, QLatin1Char('9'));
  EXPECT_THROW(await(customers.update(meena)), std::exception);
  EXPECT_EQ(await(customers.getById(id))->phone, QStringLiteral("98400"));
  EXPECT_EQ(countRows("customers"), 1);

  const std::int64_t bill = await(db->insert(
      db->bills(),
      BillsCompanion::insert(
          250, "Cash",
          {.customerName = QStringLiteral("Meena"), .customerPhone = QStringLiteral("98400"), .customerId = id})));
  // The result is the number of rows deleted.
  EXPECT_EQ(await(customers.deleteCustomer(id)), 1);
  EXPECT_EQ(await(customers.getById(id)), std::nullopt);
  // The bill keeps both the customer's id and the copied name, so sales records survive the
  // deletion.
  EXPECT_EQ(
      countRows(
          QStringLiteral("bills WHERE id = %1 AND customer_id = %2 AND customer_name = 'Meena'").arg(bill).arg(id)),
      1);
  // The bill above still carries this id, yet the history of a deleted customer is empty.
  EXPECT_TRUE(await(customers.getBillsForCustomer(id)).empty());
}

// Counts a task once it has finished. The task is taken by value so that it lives in this
// coroutine, and the counter must outlive it. If the task throws, the counter stays put and the
// waiting test fails.
Task<void> noteDone(Task<void> task, int* done) {
  co_await std::move(task);
  ++*done;
}

TEST_F(CustomerRepositoryTest, TwoPurchasesRecordedAtOnceBothCount) {
  const std::int64_t id = addCustomer("Ravi", "900", {100.5, 3, 0});
  int done = 0;
  // Both purchases are started before either is waited for. If each read the old total and wrote
  // back its own sum, one would be lost. Together they must give 100.5 + 250.25 + 99.75 = 450.5
  // and 3 + 2 = 5 visits.
  spawn(noteDone(customers.recordPurchase(id, 250.25), &done));
  spawn(noteDone(customers.recordPurchase(id, 99.75), &done));
  ASSERT_EVENTUALLY_EQ(done, 2);
  EXPECT_EQ(totalsOf(id), (Totals{450.5, 5, 0}));

  // A purchase for an unknown customer neither throws nor creates a row.
  await(customers.recordPurchase(999, 10));
  EXPECT_EQ(countRows("customers"), 1);
}

TEST_F(CustomerRepositoryTest, PointsEarnedAndRedeemedNeverGoBelowZero) {
  // The result is points plus earned minus redeemed, with a floor of zero: 10 + 5 - 20 would be
  // -5, so "both" ends at 0.
  const struct {
    const char* name;
    std::int64_t points, earned, redeemed, expected;
  } cases[] = {
      {"earned", 10, 5, 0, 15}, {"redeemed", 10, 0, 4, 6}, {"both", 10, 5, 20, 0}, {"all of them", 7, 0, 7, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::int64_t id = addCustomer(test.name, "1", {0, 0, test.points});
    await(customers.adjustLoyaltyPoints(id, test.earned, test.redeemed));
    EXPECT_EQ(totalsOf(id).points, test.expected);
  }

  int done = 0;
  const std::int64_t id = addCustomer("Busy", "2", {0, 0, 10});
  // Started together like the purchases above: 10 + 3 - 5 is 8 in either order, while a lost
  // change would leave 13 or 5.
  spawn(noteDone(customers.adjustLoyaltyPoints(id, 3, 0), &done));
  spawn(noteDone(customers.adjustLoyaltyPoints(id, 0, 5), &done));
  ASSERT_EVENTUALLY_EQ(done, 2);
  EXPECT_EQ(totalsOf(id).points, 8);

  const qsizetype before = statements().size();
  // With nothing earned and nothing redeemed, no statement is sent at all.
  await(customers.adjustLoyaltyPoints(id, 0, 0));
  EXPECT_EQ(statements().size(), before);
}

TEST_F(CustomerRepositoryTest, ReversingABillTakesItBackOffItsCustomer) {
  // Reversing subtracts the total, one visit and the earned points, and gives the redeemed points
  // back: 1000 - 250 = 750, 3 - 1 = 2, 50 - 2 + 20 = 68. Spend, visits and points each stop at
  // zero, and points that were not recorded count as none.
  const struct {
    const char* name;
    Totals before;
    double total;
    std::optional<std::int64_t> earned, redeemed;
    Totals after;
  } cases[] = {
      {"an ordinary bill", {1000, 3, 50}, 250, 2, 20, {750, 2, 68}},
      {"more than spent, no visit left", {300, 0, 4}, 500, 10, 0, {0, 0, 0}},
      {"points never recorded", {80, 1, 5}, 30, std::nullopt, std::nullopt, {50, 0, 5}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::int64_t id = addCustomer(test.name, "1", test.before);
    Bill bill;
    bill.customerId = id;
    bill.totalAmount = test.total;
    bill.loyaltyPointsEarned = test.earned;
    bill.loyaltyPointsRedeemed = test.redeemed;
    await(customers.reverseBill(bill));
    EXPECT_EQ(totalsOf(id), test.after);
  }

  // Neither a bill without a customer nor one whose customer does not exist may throw or change
  // somebody else's totals.
  const std::int64_t untouched = addCustomer("Untouched", "1", {10, 1, 1});
  Bill counterBill;
  counterBill.totalAmount = 10;
  await(customers.reverseBill(counterBill));
  Bill gone;
  gone.customerId = 999;
  gone.totalAmount = 10;
  await(customers.reverseBill(gone));
  EXPECT_EQ(totalsOf(untouched), (Totals{10, 1, 1}));
}

// Makes two changes through the caller's transaction and then fails. The temporary repositories
// are destroyed before their tasks are awaited, so those tasks must not depend on the repository
// object.
Task<void> recordThenFail(Transaction tx, std::int64_t customerId) {
  Task<void> recording = CustomerRepository(tx).recordPurchase(customerId, 500);
  co_await std::move(recording);
  Task<void> points = CustomerRepository(tx).adjustLoyaltyPoints(customerId, 5, 0);
  co_await std::move(points);
  throw std::runtime_error("the bill could not be saved");
}

TEST_F(CustomerRepositoryTest, RecordingInsideACallersTransactionFallsWithIt) {
  const std::int64_t id = addCustomer("Anu", "5", {20, 1, 2});
  // The exception must reach the caller with its type intact, and the rollback must undo both the
  // purchase and the points that had already succeeded.
  EXPECT_THROW(await(db->transaction([id](Transaction tx) { return recordThenFail(std::move(tx), id); })),
               std::runtime_error);
  EXPECT_EQ(totalsOf(id), (Totals{20, 1, 2}));
}

TEST_F(CustomerRepositoryTest, TheHistoryHoldsLinkedAndPhoneOnlyBillsLiveAndArchivedNewestFirst) {
  const std::int64_t asha = addCustomer("Asha", "98765 43210");
  // Has the same phone as Asha once separators are dropped, so a bill linked to this customer
  // could be mistaken for hers.
  const std::int64_t other = addCustomer("Other", "98765-43210");
  const std::int64_t linked = addBill(1, asha);
  // No link, but the phone reduces to 9876543210, so the bill belongs in Asha's history.
  const std::int64_t phoneOnly = addBill(4, std::nullopt, QStringLiteral("(98765) 432-10"));
  const std::int64_t voided = addBill(2, asha);
  // Voiding a bill does not take it out of the history.
  exec(QStringLiteral("UPDATE bills SET status = 'voided' WHERE id = %1").arg(voided));
  // The link outranks the phone: this bill names another customer and stays out, although its
  // phone matches Asha's.
  addBill(5, other, QStringLiteral("98765 43210"));
  addBill(6, std::nullopt, QStringLiteral("12345"));
  addBill(7, std::nullopt);
  addArchivedBill(900, 0, asha);
  addArchivedBill(901, 3, std::nullopt, QStringLiteral("9876543210"));

  std::vector<std::int64_t> ids;
  for (const Bill& bill : await(customers.getBillsForCustomer(asha))) ids.push_back(bill.id);
  // By day after Monday the order is 4, 3, 2, 1, 0, which mixes live and archived bills in one
  // list.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{phoneOnly, 901, voided, linked, 900}));
  EXPECT_TRUE(await(customers.getBillsForCustomer(999)).empty());
}

TEST_F(CustomerRepositoryTest, TopItemsSumEachItemUnderTheNameOfItsLastLine) {
  const std::int64_t asha = addCustomer("Asha", "555");
  const std::int64_t older = addArchivedBill(900, 0, asha);
  const std::int64_t live = addBill(1, asha);
  addLine(live, 1, "Tea (new name)", 2);
  addLine(live, 2, "Coffee", 1);
  // Has the largest quantity but no item id, so it would lead the list if such lines were counted.
  addLine(live, std::nullopt, "Typed line", 50);
  addArchivedLine(older, 1, "Tea", 3);
  addArchivedLine(older, 3, "Bun", 4);

  const std::vector<FrequentPurchaseItem> top = await(customers.getTopItemsForCustomer(asha));
  // Tea adds the live 2 and the archived 3 to make 5, worth 50. Its name comes from the archived
  // line, even though that bill is the older one. The largest quantity comes first.
  EXPECT_EQ(top, (std::vector<FrequentPurchaseItem>{{"Tea", 5, 50}, {"Bun", 4, 40}, {"Coffee", 1, 10}}));

  const std::int64_t many = addBill(2, asha);
  // 41 new items and the 3 from before make 44 different ones, and the list stops at 40.
  for (int item = 10; item < 51; ++item) addLine(many, item, QStringLiteral("Item %1").arg(item), 0.5);
  EXPECT_EQ(await(customers.getTopItemsForCustomer(asha)).size(), 40U);
  EXPECT_TRUE(await(customers.getTopItemsForCustomer(999)).empty());
}

}  // namespace
}  // namespace morvado::testing
