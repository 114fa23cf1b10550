// BillRepository: the read and correction side of saved bills. It reads one bill
// with its lines (also once archived), pages through the history of live and
// archived bills, voids a bill (its stock goes back through the stock ledger,
// its customer's totals are taken back) and changes the customer a bill names.
// Every operation catches its errors, logs them and gives its neutral value;
// only a void the bill does not allow is an error with the sentence to show.
//
//   std::shared_ptr<BillRepository> bills = container.read(billRepositoryProvider);
//   Task<bool> voiding = bills->voidBill(billId, container.read(customerRepositoryProvider), reason, staffName);
//   if (!co_await std::move(voiding)) showAppSnackBar(...);   // BillVoidRefused: show its what()
//
// Read the provider for each operation and keep no reference.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/billing/data/bill_with_items.h"
#include "features/customers/data/customer_repository.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

inline constexpr char kVoidedBillStatus[] = "voided";

// A void the bill does not allow; what() is the sentence for the user.
class BillVoidRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BillRepository {
 public:
  BillRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock);

  // None when the id is in neither bill table.
  Task<std::optional<BillWithItems>> getBillWithItems(std::int64_t billId) const;
  // Live and archived bills as summary rows, newest first; a negative offset counts as 0.
  Task<std::vector<Bill>> getAllBills(int limit, int offset) const;
  Task<std::int64_t> getTotalBillCount() const;

  // Voids a live bill: its lines' stock goes back and its status becomes voided,
  // in one transaction that first checks the bill is there and not voided yet,
  // so a second void of the same bill changes nothing and gives false. A bill
  // with a sales return is refused there (BillVoidRefused): its returned stock
  // would go back twice. Then `customers` (when given) takes back what the bill
  // added to its customer.
  Task<bool> voidBill(std::int64_t billId, std::shared_ptr<const CustomerRepository> customers, QString reason,
                      std::optional<QString> voidedBy) const;

  // Names a customer (none unlinks it) on a live bill and marks it modified;
  // true when a bill changed. Blank name or phone are stored as NULL.
  Task<bool> updateBillCustomerInfo(std::int64_t billId, std::optional<std::int64_t> customerId, QString name,
                                    QString phone) const;

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<BillRepository>> billRepositoryProvider;

}  // namespace morvado
