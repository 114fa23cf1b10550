/*
 * Reads and writes customers and gathers what they bought from the live and the archived bill
 * tables. The class methods are thin: the work sits in free coroutines that take the executor, so
 * the same code runs on the database or within a transaction. A customer's history is the base of
 * the top items, which add up the lines of exactly those bills. Phones are compared in C++ by
 * their normalised form, since the stored text keeps whatever spacing was typed.
 */
#include "features/customers/data/customer_repository.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/select_query.h"

#include <algorithm>
#include <map>
#include <set>

namespace morvado {

namespace {

// Ids bound in one IN list, well below SQLite's limit on bound values.
constexpr std::size_t kIdsPerStatement = 500;

using tables::customers;
using tables::bills;
using tables::billItems;
using tables::archivedBills;
using tables::archivedBillItems;

// "anu" becomes "%anu%", which finds "Bhanu" as well as "Anuj", since SQLite's LIKE ignores case
// for ASCII letters.
QString containing(const QString& search) { return QLatin1Char('%') + search + QLatin1Char('%'); }

// 1200 ids give chunks of 500, 500 and 200; the min keeps the last end inside the vector. No ids
// give no chunks, so the callers' loops run no statement at all.
std::vector<std::vector<std::int64_t>> inChunks(const std::vector<std::int64_t>& ids) {
  std::vector<std::vector<std::int64_t>> chunks;
  for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
    const auto from = ids.begin() + static_cast<std::ptrdiff_t>(start);
    const auto to = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kIdsPerStatement));
    chunks.emplace_back(from, to);
  }
  return chunks;
}

// The floor applies to the net result, not to each step: 30 points with 5 earned and 50 redeemed
// would be -15 and are stored as 0. An unknown customer id simply matches no row.
Task<void> addPoints(DatabaseExecutor db, std::int64_t customerId, std::int64_t earned, std::int64_t redeemed) {
  if (earned == 0 && redeemed == 0) co_return;
  Task<void> updating = db.customStatement(
      QStringLiteral("UPDATE customers SET loyalty_points = MAX(0, loyalty_points + ? - ?) WHERE id = ?"),
      {toSqlValue(earned), toSqlValue(redeemed), toSqlValue(customerId)});
  co_await std::move(updating);
}

// The mirror image of recording a purchase and its points, in one statement. The signs are
// swapped, so the redeemed points are bound first and the earned ones second. A customer at 500
// spent, 3 visits and 20 points, with a bill of 200 that earned 2 and redeemed 10, ends at 300, 2
// and 28. Missing points count as 0.
Task<void> takeBack(DatabaseExecutor db, Bill bill) {
  // Only the stored link counts here: a bill that shows up in a history through its phone alone
  // changes no customer.
  if (!bill.customerId) co_return;
  Task<void> updating = db.customStatement(
      QStringLiteral(
          "UPDATE customers SET total_spend = MAX(0.0, total_spend - ?), visit_count = MAX(0, visit_count - 1), "
          "loyalty_points = MAX(0, loyalty_points + ? - ?) WHERE id = ?"),
      {toSqlValue(bill.totalAmount), toSqlValue(bill.loyaltyPointsRedeemed.value_or(0)),
       toSqlValue(bill.loyaltyPointsEarned.value_or(0)), toSqlValue(*bill.customerId)});
  co_await std::move(updating);
}

// The bills a history takes, each once, in the order found.
class BillHistory {
 public:
  void take(Bill bill) {
    // The first copy wins. Live bills are read before the archived ones of the same kind, so an id
    // found in both tables is kept as the live bill.
    if (taken_.insert(bill.id).second) bills_.push_back(std::move(bill));
  }
  std::vector<Bill> newestFirst() && {
    // Bills with the same time stay in the order they were found. The bills are moved out, so this
    // is the collector's last call.
    std::stable_sort(bills_.begin(), bills_.end(),
                     [](const Bill& left, const Bill& right) { return left.billDateTime > right.billDateTime; });
    return std::move(bills_);
  }

 private:
  std::set<std::int64_t> taken_;
  std::vector<Bill> bills_;
};

// The second argument must already be normalised; only the stored phone is converted here. A
// missing phone matches nothing.
bool phoneMatches(const std::optional<QString>& phone, const QString& matchForm) {
  return phone && CustomerRepository::normalizePhoneForMatch(*phone) == matchForm;
}

Task<std::vector<Bill>> historyOf(DatabaseExecutor db, std::int64_t customerId) {
  Task<std::optional<Customer>> reading =
      db.select(customers()).where(customers().id.equals(customerId)).getSingleOrNull();
  const std::optional<Customer> customer = co_await std::move(reading);
  if (!customer) co_return std::vector<Bill>{};
  // Normalised once for all comparisons below. If nothing remains, the phone search is skipped;
  // otherwise a customer with the phone "-" would collect every unlinked bill whose phone is also
  // only punctuation.
  const QString phone = CustomerRepository::normalizePhoneForMatch(customer->phone);

  BillHistory history;
  Task<std::vector<Bill>> linked = db.select(bills()).where(bills().customerId.equals(customerId)).get();
  for (Bill& bill : co_await std::move(linked)) history.take(std::move(bill));
  Task<std::vector<ArchivedBill>> archivedLinked =
      db.select(archivedBills()).where(archivedBills().customerId.equals(customerId)).get();
  for (const ArchivedBill& bill : co_await std::move(archivedLinked)) history.take(billFromArchived(bill));

  // A bill linked to another customer is never taken by its phone.
  if (!phone.isEmpty()) {
    // SQL narrows this to bills with a phone but no customer, and the comparison follows in C++.
    // That way "555 0123" on a bill still finds the customer saved as "555-0123".
    Task<std::vector<Bill>> byPhone =
        db.select(bills()).where(bills().customerId.isNull() && bills().customerPhone.isNotNull()).get();
    for (Bill& bill : co_await std::move(byPhone)) {
      if (phoneMatches(bill.customerPhone, phone)) history.take(std::move(bill));
    }
    Task<std::vector<ArchivedBill>> archivedByPhone =
        db.select(archivedBills())
            .where(archivedBills().customerId.isNull() && archivedBills().customerPhone.isNotNull())
            .get();
    for (const ArchivedBill& bill : co_await std::move(archivedByPhone)) {
      if (phoneMatches(bill.customerPhone, phone)) history.take(billFromArchived(bill));
    }
  }
  co_return std::move(history).newestFirst();
}

struct ItemTally {
  QString name;
  double quantity = 0;
  double amount = 0;
};

// Per item id, in the order first seen.
class ItemTallies {
 public:
  void add(const std::optional<std::int64_t>& itemId, const QString& name, double quantity, double total) {
    if (!itemId) return;
    // The current size is the index the new tally will get, so the push_back must follow at once.
    // Item ids 7, 3, 7 map to the indexes 0, 1, 0, and the third line adds to the first tally.
    auto [found, added] = indexOf_.try_emplace(*itemId, tallies_.size());
    if (added) tallies_.push_back({});
    ItemTally& tally = tallies_[found->second];
    // Overwritten on each line, so a renamed item shows the name from the line added last, while
    // quantity and amount keep summing.
    tally.name = name;
    tally.quantity += quantity;
    tally.amount += total;
  }
  // Ranks by quantity alone; the amount plays no part. Equal quantities stay in first-seen order,
  // which makes the cut at the count repeatable.
  std::vector<FrequentPurchaseItem> mostBought(std::size_t count) && {
    std::vector<FrequentPurchaseItem> items;
    for (ItemTally& tally : tallies_) items.push_back({std::move(tally.name), tally.quantity, tally.amount});
    std::stable_sort(items.begin(), items.end(),
                     [](const FrequentPurchaseItem& left, const FrequentPurchaseItem& right) {
                       return left.quantity > right.quantity;
                     });
    if (items.size() > count) items.resize(count);
    return items;
  }

 private:
  std::map<std::int64_t, std::size_t> indexOf_;
  std::vector<ItemTally> tallies_;
};

Task<std::vector<FrequentPurchaseItem>> topItemsOf(DatabaseExecutor db, std::int64_t customerId) {
  Task<std::vector<Bill>> readingHistory = historyOf(db, customerId);
  const std::vector<Bill> history = co_await std::move(readingHistory);
  if (history.empty()) co_return std::vector<FrequentPurchaseItem>{};

  std::vector<std::int64_t> historyIds;
  for (const Bill& bill : history) historyIds.push_back(bill.id);
  // The history mixes live and archived bills without marking which is which, so the live table is
  // asked which of the ids it holds. Whatever it does not return is looked up among the archived
  // lines.
  std::set<std::int64_t> live;
  for (const std::vector<std::int64_t>& chunk : inChunks(historyIds)) {
    Task<std::vector<Bill>> reading = db.select(bills()).where(bills().id.isIn(chunk)).get();
    for (const Bill& bill : co_await std::move(reading)) live.insert(bill.id);
  }
  // Each id lands in just one of the two lists, so a bill's lines are never counted from both
  // tables.
  std::vector<std::int64_t> liveIds(live.begin(), live.end());
  std::vector<std::int64_t> archivedIds;
  for (std::int64_t id : historyIds) {
    if (!live.contains(id)) archivedIds.push_back(id);
  }

  // Live lines first, then archived ones; within each in the order they were written.
  ItemTallies tallies;
  for (const std::vector<std::int64_t>& chunk : inChunks(liveIds)) {
    Task<std::vector<BillItem>> reading =
        db.select(billItems()).where(billItems().billId.isIn(chunk)).orderBy({billItems().id.asc()}).get();
    for (const BillItem& line : co_await std::move(reading)) {
      tallies.add(line.itemId, line.itemName, line.quantity, line.total);
    }
  }
  // Goes into the same tallies as the live lines: 2 pieces on live bills and 3 on archived ones
  // make 5. As these lines come last, their item names prevail.
  for (const std::vector<std::int64_t>& chunk : inChunks(archivedIds)) {
    Task<std::vector<ArchivedBillItem>> reading = db.select(archivedBillItems())
                                                      .where(archivedBillItems().billId.isIn(chunk))
                                                      .orderBy({archivedBillItems().id.asc()})
                                                      .get();
    for (const ArchivedBillItem& line : co_await std::move(reading)) {
      tallies.add(line.itemId, line.itemName, line.quantity, line.total);
    }
  }
  co_return std::move(tallies).mostBought(CustomerRepository::kTopItemCount);
}

// Walks the customers by ascending id and stops at the first match, so when several share a phone
// the lowest id is returned every time. The cost grows with the number of customers, as the
// normalised form is not a column.
Task<std::optional<Customer>> firstWithPhone(DatabaseExecutor db, QString phone) {
  const QString matchForm = CustomerRepository::normalizePhoneForMatch(phone);
  if (matchForm.isEmpty()) co_return std::nullopt;
  Task<std::vector<Customer>> reading = db.select(customers()).orderBy({customers().id.asc()}).get();
  for (Customer& customer : co_await std::move(reading)) {
    if (CustomerRepository::normalizePhoneForMatch(customer.phone) == matchForm) co_return std::move(customer);
  }
  co_return std::nullopt;
}

// Expects the search text already trimmed. Its condition must stay the same as the one in
// listCustomersPage, or the count and the pages would disagree.
Task<std::int64_t> countMatching(DatabaseExecutor db, QString search) {
  const CustomSelect query =
      search.isEmpty()
          ? db.customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM customers"))
          : db.customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM customers WHERE name LIKE ? OR phone LIKE ?"),
                            {toSqlValue(containing(search)), toSqlValue(containing(search))});
  Task<std::vector<QueryRow>> counting = query.get();
  const std::vector<QueryRow> rows = co_await std::move(counting);
  if (rows.empty()) co_return 0;
  co_return rows.front().read<std::optional<std::int64_t>>(QStringLiteral("c")).value_or(0);
}

}  // namespace

// Drops only blanks, hyphens and round brackets: "+91 (555) 01-23" becomes "+915550123". A plus
// sign and country code stay, so that phone does not match "5550123".
QString CustomerRepository::normalizePhoneForMatch(const QString& phone) {
  QString matchForm;
  matchForm.reserve(phone.size());
  for (QChar c : phone) {
    if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')) continue;
    matchForm.append(c);
  }
  return matchForm;
}

Task<std::optional<Customer>> CustomerRepository::getById(std::int64_t id) const {
  return db_.select(customers()).where(customers().id.equals(id)).getSingleOrNull();
}

Task<std::optional<Customer>> CustomerRepository::findByPhone(QString phone) const {
  return firstWithPhone(db_, std::move(phone));
}

Task<std::vector<Customer>> CustomerRepository::listCustomersPage(int pageSize, int offset, QString search) const {
  const QString text = search.trimmed();
  SelectQuery<CustomersTable> query = db_.select(customers());
  if (!text.isEmpty()) {
    query = query.where(customers().name.like(containing(text)) || customers().phone.like(containing(text)));
  }
  // The id settles ties between equal names; without it, neighbouring pages could repeat or miss a
  // customer. A page size of 0 becomes 1 and 1000 becomes 500, and a negative offset starts at the
  // first row.
  return query.orderBy({customers().name.asc(), customers().id.asc()})
      .limit(std::clamp(pageSize, 1, kMaxPageSize), std::max(offset, 0))
      .get();
}

Task<std::int64_t> CustomerRepository::countCustomers(QString search) const {
  return countMatching(db_, search.trimmed());
}

// Sets only the fields a new customer can bring; the remaining columns are left out of the insert
// and take their defaults.
Task<std::int64_t> CustomerRepository::create(NewCustomer customer) const {
  return db_.insert(customers(), CustomersCompanion::insert(customer.name, customer.phone,
                                                            {.email = customer.email,
                                                             .address = customer.address,
                                                             .notes = customer.notes,
                                                             .gstin = customer.gstin,
                                                             .stateCode = customer.stateCode}));
}

// Totals, visits and points are written along with the rest, so the record passed in has to carry
// their current values.
Task<bool> CustomerRepository::update(Customer customer) const { return db_.replace(customers(), std::move(customer)); }

Task<int> CustomerRepository::deleteCustomer(std::int64_t id) const {
  return db_.deleteWhere(customers(), customers().id.equals(id));
}

// Leaves the points alone: a sale that earns or redeems some needs adjustLoyaltyPoints as well,
// whereas reverseBill undoes both in one call.
Task<void> CustomerRepository::recordPurchase(std::int64_t customerId, double amount) const {
  return db_.customStatement(
      QStringLiteral("UPDATE customers SET total_spend = total_spend + ?, visit_count = visit_count + 1 WHERE id = ?"),
      {toSqlValue(amount), toSqlValue(customerId)});
}

Task<void> CustomerRepository::adjustLoyaltyPoints(std::int64_t customerId, std::int64_t earned,
                                                   std::int64_t redeemed) const {
  return addPoints(db_, customerId, earned, redeemed);
}

Task<void> CustomerRepository::reverseBill(Bill bill) const { return takeBack(db_, std::move(bill)); }

Task<std::vector<Bill>> CustomerRepository::getBillsForCustomer(std::int64_t customerId) const {
  return historyOf(db_, customerId);
}

Task<std::vector<FrequentPurchaseItem>> CustomerRepository::getTopItemsForCustomer(std::int64_t customerId) const {
  return topItemsOf(db_, customerId);
}

// This shared instance runs on the app database itself. Work that belongs to a transaction builds
// its own repository on the transaction's executor instead.
const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider{
    "customerRepositoryProvider",
    [](Ref& ref) { return std::make_shared<CustomerRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
