// CustomerRepository: the one writer of customers. Look-ups by id and phone,
// the customer list's pages, a customer's bills (live and archived) and most
// bought items, and the effect of bills on a customer: purchases, loyalty points
// and the reversal of a voided bill.
//
//   std::optional<Customer> found = co_await repository.findByPhone(typedPhone);
//   co_await CustomerRepository(tx).recordPurchase(customerId, bill.totalAmount);   // inside checkout's transaction
//
// Totals and points change in single arithmetic UPDATE statements, never by
// reading the row and writing it back, so two bills recorded at once both count.
// Those statements tell no watch query of customers. The repository takes the
// executor it runs on, so it joins a caller's transaction; database errors and
// refused records reach the caller. A missing customer is no error.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/customers_table.h"
#include "core/providers/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct NewCustomer {
  QString name;
  QString phone;
  std::optional<QString> email{};
  std::optional<QString> address{};
  std::optional<QString> notes{};
  std::optional<QString> gstin{};
  std::optional<QString> stateCode{};
};

// One item a customer buys, summed over all their bills.
struct FrequentPurchaseItem {
  QString name;
  double quantity = 0;
  double amount = 0;

  bool operator==(const FrequentPurchaseItem&) const = default;
};

class CustomerRepository {
 public:
  static constexpr int kMaxPageSize = 500;
  static constexpr int kTopItemCount = 40;

  explicit CustomerRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // Without blanks, "-", "(" and ")"; two phones match when these are equal.
  static QString normalizePhoneForMatch(const QString& phone);

  Task<std::optional<Customer>> getById(std::int64_t id) const;
  // The first customer, by id, whose phone matches; none for a phone with
  // nothing left to match, without reading.
  Task<std::optional<Customer>> findByPhone(QString phone) const;
  // By name, then id; the size is kept to 1..500, the search text trimmed and matched
  // with LIKE anywhere in the name or phone.
  Task<std::vector<Customer>> listCustomersPage(int pageSize, int offset = 0, QString search = {}) const;
  // The number of customers the same search pages through.
  Task<std::int64_t> countCustomers(QString search) const;

  // The new row's id; totals, visits and points start at 0.
  Task<std::int64_t> create(NewCustomer customer) const;
  // Writes every field into the row of its id; whether one was written.
  Task<bool> update(Customer customer) const;
  // Only the customer's row: bills and estimates keep the name and phone they hold.
  Task<int> deleteCustomer(std::int64_t id) const;

  // Adds the amount to the total spend and one visit.
  Task<void> recordPurchase(std::int64_t customerId, double amount) const;
  // Points + earned − redeemed, not below 0; nothing at all when both are 0.
  Task<void> adjustLoyaltyPoints(std::int64_t customerId, std::int64_t earned, std::int64_t redeemed) const;
  // Takes a bill back off its customer: its total and one visit (neither below
  // 0), the points it earned out and those it redeemed back in (not below 0).
  Task<void> reverseBill(Bill bill) const;

  // Bills linked to the customer, and bills without a customer whose phone
  // matches theirs, live and archived, voided ones too; newest first.
  Task<std::vector<Bill>> getBillsForCustomer(std::int64_t customerId) const;
  // The catalogue items of those bills by quantity bought, at most 40, each
  // named as on the last line read.
  Task<std::vector<FrequentPurchaseItem>> getTopItemsForCustomer(std::int64_t customerId) const;

 private:
  DatabaseExecutor db_;
};

extern const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;

}  // namespace morvado
