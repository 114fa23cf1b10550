// What the register needs of the dining table it bills. Tables, their orders and
// their KOTs belong to the kitchen feature, which stands above billing: the
// kitchen supplies this hook (features/kitchen/data/kitchen_register_table_hook.cpp),
// so every container (the register, posctl, the tests) gets the same tables.
//
//   const RegisterTableHook& tables = container.read(registerTableHookProvider);
//   if (std::optional<RegisterTable> table = tables.selectedTable()) label = tables.labelFor(*table);
#pragma once

#include "core/providers/provider.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_item.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace morvado {

class BillingController;

struct RegisterTable {
  QString id;
  QString name;  // "Table 2"
};

struct RegisterTableHook {
  // The table picked for billing (none: counter billing), and each change of the pick.
  std::function<std::optional<QString>()> selectedTableId;
  std::function<Subscription(std::function<void(const std::optional<QString>&)>)> onSelectedTableIdChanged;
  // The picked table as the list of tables has it (none for an id not in it), and each change of either.
  std::function<std::optional<RegisterTable>()> selectedTable;
  std::function<Subscription(std::function<void()>)> onSelectedTableChanged;
  // Picks a table, or counter billing (none).
  std::function<Task<void>(std::optional<QString>)> selectTable;
  // The table the register bills now: none at the counter or before the register was opened.
  std::function<std::optional<QString>()> billedTableId;
  // The register's cart written into its table's order (TableService::flushRegister).
  std::function<Task<void>()> storeTableOrder;
  // Keeps the table's order stored as `cart` changes, until the subscription ends.
  std::function<Subscription(const BillingController& cart)> keepTableOrderStored;

  // "T1 + T4": the table and the tables now merged into it, as the bill names them.
  std::function<QString(const RegisterTable& table)> labelFor;
  // A paid table is free again and its merged tables stand alone.
  std::function<Task<void>(QString tableId)> releasePaidTable;
  // What the kitchen has not been told of `current`, after it was sent `sent`.
  std::function<std::vector<CartItem>(const std::vector<CartItem>& sent, const std::vector<CartItem>& current)>
      unsentLines;
};

extern const Provider<RegisterTableHook> registerTableHookProvider;

}  // namespace morvado
