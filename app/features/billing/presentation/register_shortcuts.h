// The register's key bindings as one table: a key with exactly its modifiers,
// the condition under which it acts, and the routine it starts. The screen
// asks resolveRegisterShortcut for every key press and runs what it names.
//
//   std::optional<RegisterShortcut> what = resolveRegisterShortcut(Qt::Key_F9, {}, mode, state);
#pragma once

#include "domain/money.h"
#include "features/billing/presentation/register_mode.h"
#include "features/settings/data/shop_profile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

enum class RegisterShortcut {
  help,
  tables,
  search,
  sendKot,
  printTableBill,
  quickPay,       // with the pay row's method (Scan mode)
  quickCheckout,  // by the shop's quick-checkout mode
  fullCheckout,
  clearCart,
  reprintLastBill,
  openCashDrawer,
};

// What the conditions of the table look at, read at the key press.
struct RegisterShortcutState {
  bool tableManagementVisible = false;
  bool kotEnabled = false;
  bool cartHasLines = false;
  bool tableSelected = false;
  Money amountDue;
  bool saving = false;  // a bill is being saved: nothing pays again
};

// None when the key is bound to nothing or its condition does not hold.
std::optional<RegisterShortcut> resolveRegisterShortcut(int key, Qt::KeyboardModifiers modifiers, BillingMode mode,
                                                        const RegisterShortcutState& state);

// A key cap of the help dialog and what it does.
struct ShortcutHelpRow {
  QString keyCap;
  QString description;
};
const std::vector<ShortcutHelpRow>& registerShortcutHelpRows();

// F9 outside the Scan mode: the method to pay with at once, or none for the
// full checkout page. `methods` are the configured ones (empty: not loaded).
std::optional<QString> quickCheckoutMethod(QuickCheckoutMode mode, const QStringList& methods);

}  // namespace morvado
