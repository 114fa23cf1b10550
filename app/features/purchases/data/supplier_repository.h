// SupplierRepository: the one writer of suppliers and supplier_payments, and
// what the shop owes each supplier: the opening balance, plus its received
// purchase orders, less its payments.
//
//   std::int64_t id = co_await repository->save({.name = "Sharma Traders", .openingBalance = Money::fromPaise(50000)});
//   subscription_ = repository->watchBalances().listen([this](const std::vector<SupplierBalance>& rows) { show(rows); });
//   if (!co_await repository->deleteSupplier(id)) say("deactivate instead");   // it has orders or payments
//
// Database errors and refused records (a blank or over-long name) reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/supplier_payments_table.h"
#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider.h"
#include "domain/money.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// A supplier with its received purchases, its payments and its orders.
struct SupplierBalance {
  Supplier supplier;
  Money purchased;     // the value of its received orders
  Money paid;          // all its payments
  int orders = 0;      // any status
  int openOrders = 0;  // drafts

  // What the shop owes: above 0 owed, below 0 an advance paid.
  Money balance() const { return Money::fromRupees(supplier.openingBalance) + purchased - paid; }
};

struct SupplierFields {
  std::optional<std::int64_t> id{};  // none: a new supplier
  QString name;
  std::optional<QString> contactPerson{};
  std::optional<QString> phone{};
  std::optional<QString> email{};
  std::optional<QString> gstin{};
  std::optional<QString> address{};
  std::optional<QString> notes{};
  Money openingBalance{};
};

struct NewSupplierPayment {
  std::int64_t supplierId = 0;
  Money amount;
  QString paymentMode;
  QDateTime paidAt;
  std::optional<QString> note{};
  std::optional<std::int64_t> purchaseOrderId{};
  std::optional<QString> staffName{};
};

// Trimmed; none when nothing is left.
std::optional<QString> blankToNull(const std::optional<QString>& text);

class SupplierRepository {
 public:
  explicit SupplierRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // Inserts (no id) or writes the eight fields of the supplier with the id, keeping
  // whether it is active and when it was made; gives its id. Texts are stored
  // trimmed, blanks as none, the GSTIN upper-cased.
  Task<std::int64_t> save(SupplierFields fields) const;
  Task<int> setActive(std::int64_t id, bool active) const;
  // False, with nothing changed, while the supplier has any order or payment.
  Task<bool> deleteSupplier(std::int64_t id) const;
  // Every supplier, inactive ones too, by name; again after any change of
  // suppliers, orders, their lines or payments.
  Stream<std::vector<SupplierBalance>> watchBalances() const;
  // The active suppliers by name.
  Task<std::vector<Supplier>> activeSuppliers() const;
  Task<std::optional<Supplier>> getById(std::int64_t id) const;

  Task<std::int64_t> addPayment(NewSupplierPayment payment) const;
  Task<int> deletePayment(std::int64_t paymentId) const;
  // Newest first.
  Stream<std::vector<SupplierPayment>> watchPayments(std::int64_t supplierId) const;

 private:
  DatabaseExecutor db_;
};

extern const Provider<std::shared_ptr<SupplierRepository>> supplierRepositoryProvider;

}  // namespace morvado
