/*
 * Defines four independent state providers with their starting values: no customer, an empty
 * search text and two counts at 0. Only the search text asks for AutoDispose; the others take the
 * default.
 */
#include "features/billing/data/billing_register_state.h"

namespace morvado {

const StateProvider<std::optional<Customer>> selectedBillingCustomerProvider{
    "selectedBillingCustomerProvider", [](Ref&) { return std::optional<Customer>(); }};

const StateProvider<QString> billingSearchQueryProvider{"billingSearchQueryProvider",
                                                               [](Ref&) { return QString(); }, Disposal::AutoDispose};

const StateProvider<int> printCountProvider{"printCountProvider", [](Ref&) { return 0; }};

const StateProvider<int> tableBillSettledProvider{"tableBillSettledProvider", [](Ref&) { return 0; }};

}  // namespace morvado
