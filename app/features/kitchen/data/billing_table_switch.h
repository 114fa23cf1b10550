// Moving the register between dining tables and counter billing. The cart of
// the table left is saved into its session first (or its session dropped when
// the cart was emptied), so no table's order is lost by a switch; a counter
// cart is carried onto the table chosen.
//
//   co_await switchBillingTable(container, QStringLiteral("t3"));   // bill Table 3
//   co_await switchBillingTable(container, std::nullopt);           // back to the counter
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>

#include <optional>

namespace morvado {

// Choosing the table already billed changes nothing; a guest table bills its host.
Task<void> switchBillingTable(ProviderContainer& container, std::optional<QString> tableId);

// The register's cart as the selected table's session (customer and order
// type as on the register, none kept from the row), then the round's KOT when
// one KOT per round is on. A failed KOT is logged, never passed on.
Task<void> saveTableRound(ProviderContainer& container);

// Counter billing: with a table selected the register's cart is emptied (no
// lines, no customer) and the table deselected. It saves nothing: call
// TableService::flushRegister first to keep the table's cart.
Task<void> switchToCounter(ProviderContainer& container);

}  // namespace morvado
