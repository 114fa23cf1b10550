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
inline const StateProvider<std::optional<Customer>> selectedBillingCustomerProvider{
    "selectedBillingCustomerProvider", [](Ref&) { return std::optional<Customer>(); }};

// The register's item search text; empty again once no screen watches it.
inline const StateProvider<QString> billingSearchQueryProvider{"billingSearchQueryProvider",
                                                               [](Ref&) { return QString(); }, Disposal::AutoDispose};

// Bills completed at the register in this run, for its status bar.
inline const StateProvider<int> printCountProvider{"printCountProvider", [](Ref&) { return 0; }};

// Goes up by one each time a table's bill is settled; the register then returns to the tables.
inline const StateProvider<int> tableBillSettledProvider{"tableBillSettledProvider", [](Ref&) { return 0; }};

}  // namespace morvado
