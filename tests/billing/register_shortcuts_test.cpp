/*
 * Checks two plain functions of the register without building any window. The first table feeds a
 * key, its modifiers, the billing mode and a state snapshot to resolveRegisterShortcut and
 * compares the routine it returns, where an empty optional means the key does nothing. The second
 * list checks which payment method quickCheckoutMethod picks from the shop's mode and its
 * configured method names. Neither test keeps state between cases, so rows can be added or
 * reordered freely.
 */
#include "features/billing/presentation/register_shortcuts.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <optional>

namespace morvado {
namespace {

using Shortcut = std::optional<RegisterShortcut>;

// One row of the key table. The name becomes the test's suffix, so it must be unique and free of
// spaces and punctuation.
struct ShortcutCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  BillingMode mode;
  RegisterShortcutState state;
  Shortcut expected;
};

// A cart with lines and 120 due, every other field left at its default. Rows such as
// F2WithoutTables, F4KotOff and F6NoTable use it to show that a payable cart alone does not enable
// those keys.
const RegisterShortcutState kPayable{.cartHasLines = true, .amountDue = rs("120")};
const RegisterShortcutState kEmpty{};

class RegisterShortcutTable : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(RegisterShortcutTable, ResolvesTheRoutineOrNothing) {
  const ShortcutCase& c = GetParam();
  EXPECT_EQ(resolveRegisterShortcut(c.key, c.modifiers, c.mode, c.state), c.expected);
}

// Rows mostly come in pairs that differ in one condition, so a failure points at the rule that
// broke. With 120 due, F9 gives quickCheckout in the dashboard and quickEntry modes but quickPay
// in scanner mode; with nothing due, or while saving, it gives nothing. Modifiers must match:
// Ctrl+Delete clears, Ctrl+Shift+Delete does not, yet the keypad modifier is ignored. Ctrl+P and
// Alt+D resolve in scanner mode even with an empty cart.
INSTANTIATE_TEST_SUITE_P(
    Keys, RegisterShortcutTable,
    ::testing::Values(
        ShortcutCase{"F1Always", Qt::Key_F1, {}, BillingMode::quickEntry, kEmpty, RegisterShortcut::help},
        ShortcutCase{"F2WithTables", Qt::Key_F2, {}, BillingMode::dashboard, {.tableManagementVisible = true},
                     RegisterShortcut::tables},
        ShortcutCase{"F2WithoutTables", Qt::Key_F2, {}, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"F3InScan", Qt::Key_F3, {}, BillingMode::scanner, kEmpty, RegisterShortcut::search},
        ShortcutCase{"F4KotOnWithLines", Qt::Key_F4, {}, BillingMode::dashboard,
                     {.kotEnabled = true, .cartHasLines = true}, RegisterShortcut::sendKot},
        ShortcutCase{"F4KotOff", Qt::Key_F4, {}, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"F4EmptyCart", Qt::Key_F4, {}, BillingMode::dashboard, {.kotEnabled = true}, std::nullopt},
        ShortcutCase{"F6TableWithLines", Qt::Key_F6, {}, BillingMode::dashboard,
                     {.cartHasLines = true, .tableSelected = true}, RegisterShortcut::printTableBill},
        ShortcutCase{"F6NoTable", Qt::Key_F6, {}, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"F6TableWithEmptyCart", Qt::Key_F6, {}, BillingMode::scanner, {.tableSelected = true},
                     std::nullopt},
        ShortcutCase{"F2WithTablesInScan", Qt::Key_F2, {}, BillingMode::scanner,
                     {.tableManagementVisible = true, .cartHasLines = true, .tableSelected = true},
                     RegisterShortcut::tables},
        ShortcutCase{"F9GridChecksOut", Qt::Key_F9, {}, BillingMode::dashboard, kPayable,
                     RegisterShortcut::quickCheckout},
        ShortcutCase{"F9QuickChecksOut", Qt::Key_F9, {}, BillingMode::quickEntry, kPayable,
                     RegisterShortcut::quickCheckout},
        ShortcutCase{"F9ScanPaysWithTheRowsMethod", Qt::Key_F9, {}, BillingMode::scanner, kPayable,
                     RegisterShortcut::quickPay},
        ShortcutCase{"F9NothingDue", Qt::Key_F9, {}, BillingMode::dashboard, {.cartHasLines = true}, std::nullopt},
        ShortcutCase{"F9WhileSaving", Qt::Key_F9, {}, BillingMode::dashboard,
                     {.cartHasLines = true, .amountDue = rs("120"), .saving = true}, std::nullopt},
        ShortcutCase{"ShiftF9", Qt::Key_F9, Qt::ShiftModifier, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"F9OnTheKeypadStillCounts", Qt::Key_F9, Qt::KeypadModifier, BillingMode::dashboard, kPayable,
                     RegisterShortcut::quickCheckout},
        ShortcutCase{"F12", Qt::Key_F12, {}, BillingMode::scanner, kPayable, RegisterShortcut::fullCheckout},
        ShortcutCase{"F12NothingDue", Qt::Key_F12, {}, BillingMode::scanner, {.cartHasLines = true}, std::nullopt},
        ShortcutCase{"CtrlDelete", Qt::Key_Delete, Qt::ControlModifier, BillingMode::dashboard, kPayable,
                     RegisterShortcut::clearCart},
        ShortcutCase{"CtrlDeleteEmpty", Qt::Key_Delete, Qt::ControlModifier, BillingMode::dashboard, kEmpty,
                     std::nullopt},
        ShortcutCase{"PlainDelete", Qt::Key_Delete, {}, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"CtrlShiftDelete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier,
                     BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"CtrlPInScan", Qt::Key_P, Qt::ControlModifier, BillingMode::scanner, kEmpty,
                     RegisterShortcut::reprintLastBill},
        ShortcutCase{"CtrlPInGrid", Qt::Key_P, Qt::ControlModifier, BillingMode::dashboard, kPayable, std::nullopt},
        ShortcutCase{"AltDInScan", Qt::Key_D, Qt::AltModifier, BillingMode::scanner, kEmpty,
                     RegisterShortcut::openCashDrawer},
        ShortcutCase{"AltDInQuick", Qt::Key_D, Qt::AltModifier, BillingMode::quickEntry, kPayable, std::nullopt},
        ShortcutCase{"UnboundKey", Qt::Key_F5, {}, BillingMode::dashboard, kPayable, std::nullopt}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

// An empty expected value means no method is chosen; the askPayment row expects it although
// methods are configured.
struct MethodCase {
  QuickCheckoutMode mode;
  QStringList methods;
  std::optional<QString> expected;
};

// Matching ignores case and surrounding spaces but returns the shop's own spelling: directCard
// with "Cash" and " CARD " gives " CARD ", spaces included. When the wanted method is not
// configured, directUpi falls back to "Cash"; with an empty list it gives "UPI" instead.
// directPrint yields "Cash" even where only "Card" is listed.
TEST(QuickCheckoutMethod, FollowsTheShopsModeAndItsConfiguredMethods) {
  const std::vector<MethodCase> cases{
      {QuickCheckoutMode::askPayment, {"Cash", "Card"}, std::nullopt},
      {QuickCheckoutMode::directPrint, {"Card"}, QStringLiteral("Cash")},
      {QuickCheckoutMode::directUpi, {"Cash", "Card"}, QStringLiteral("Cash")},
      {QuickCheckoutMode::directCard, {"Cash", " CARD "}, QStringLiteral(" CARD ")},
      {QuickCheckoutMode::directCash, {"Wallet", "cash"}, QStringLiteral("cash")},
      {QuickCheckoutMode::directUpi, {}, QStringLiteral("UPI")},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the joined method list in the
  // message tells which case failed.
  for (const MethodCase& c : cases) {
    EXPECT_EQ(quickCheckoutMethod(c.mode, c.methods), c.expected) << c.methods.join(',').toStdString();
  }
}

}  // namespace
}  // namespace morvado
