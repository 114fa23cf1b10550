// The customer side of a checkout: which name, phone and customer a bill gets,
// and the purchase a stored bill adds to its customer.
//
//   ResolvedBillCustomer who = co_await resolveBillCustomer(customers, customerModuleOn, selected, typedName);
//   ... check out with who.id, who.name, who.phone ...
//   co_await recordBillForCustomer(customers, stored.bill);   // after the bill's transaction
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/database/generated/customers_table.h"
#include "core/utils/task.h"
#include "features/customers/data/customer_repository.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace morvado {

struct ResolvedBillCustomer {
  std::optional<QString> name;  // never an empty text
  std::optional<QString> phone;  // never an empty text
  std::optional<std::int64_t> id;

  bool operator==(const ResolvedBillCustomer&) const = default;
};

// The selected customer, with a typed name or phone in place of theirs; with
// `lookUpByPhone`, a stored customer of the phone supplies the id and phone, and
// the name unless one was typed.
Task<ResolvedBillCustomer> resolveBillCustomer(CustomerRepository customers, bool lookUpByPhone,
                                               std::optional<Customer> selected,
                                               std::optional<QString> manualName = std::nullopt,
                                               std::optional<QString> manualPhone = std::nullopt);

// Adds the bill's total and a visit to its customer; nothing for a bill without one.
Task<void> recordBillForCustomer(CustomerRepository customers, Bill bill);

}  // namespace morvado
