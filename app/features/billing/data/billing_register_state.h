// The small state holders the register keeps beside its cart.
//
//   container.notifier(selectedBillingCustomerProvider)->set(customer);
//   container.notifier(printCountProvider)->update([](int count) { return count + 1; });
#pragma once

#include "core/database/generated/customers_table.h"
#include "core/providers/state_notifier.h"

#include <QString>

#include <optional>

namespace morvado {

// The customer tagged on the cart; cleared with the cart.
extern const StateProvider<std::optional<Customer>> selectedBillingCustomerProvider;

// The register's item search text; empty again once no screen watches it.
extern const StateProvider<QString> billingSearchQueryProvider;

// Bills completed at the register in this run, for its status bar.
extern const StateProvider<int> printCountProvider;

// Goes up by one each time a table's bill is settled; the register then returns to the tables.
extern const StateProvider<int> tableBillSettledProvider;

}  // namespace morvado
