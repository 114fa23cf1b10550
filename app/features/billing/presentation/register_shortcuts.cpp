/*
 * Decides what a key press does on the register, without doing it. A press is looked up in a fixed
 * table by key and modifiers, the row's condition is tested against the state passed in, and the
 * row then names the routine for the current mode. The help texts and the choice of payment method
 * for quick checkout stand beside it. Nothing here keeps state between calls, so the caller must
 * pass a state read at the press.
 */
#include "features/billing/presentation/register_shortcuts.h"

#include "domain/payment_mode.h"

#include <array>

namespace morvado {

namespace {

using Condition = bool (*)(BillingMode, const RegisterShortcutState&);

// Both functions are plain pointers, so the lambdas in the table cannot capture; whatever they
// decide on must come in as an argument.
struct Binding {
  int key;
  Qt::KeyboardModifiers modifiers;
  Condition acts;
  RegisterShortcut (*routine)(BillingMode);
};

// Only these four modifiers count. Other bits, such as the keypad one, are masked off, so Ctrl
// with the keypad's Delete still clears the cart, while Ctrl + Shift + Delete matches no row.
constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

bool always(BillingMode, const RegisterShortcutState&) { return true; }
// Guards both F9 and F12: a due of zero or less starts no payment, nor does a second press while
// the first bill is being saved.
bool amountDue(BillingMode, const RegisterShortcutState& state) { return state.amountDue > Money() && !state.saving; }
bool hasLines(BillingMode, const RegisterShortcutState& state) { return state.cartHasLines; }
bool inScanMode(BillingMode mode, const RegisterShortcutState&) { return mode == BillingMode::scanner; }

const std::array<Binding, 10>& bindings() {
  static const std::array<Binding, 10> table{{
      {Qt::Key_F1, {}, always, [](BillingMode) { return RegisterShortcut::help; }},
      {Qt::Key_F2, {}, [](BillingMode, const RegisterShortcutState& s) { return s.tableManagementVisible; },
       [](BillingMode) { return RegisterShortcut::tables; }},
      {Qt::Key_F3, {}, always, [](BillingMode) { return RegisterShortcut::search; }},
      {Qt::Key_F4, {}, [](BillingMode, const RegisterShortcutState& s) { return s.kotEnabled && s.cartHasLines; },
       [](BillingMode) { return RegisterShortcut::sendKot; }},
      {Qt::Key_F6, {}, [](BillingMode, const RegisterShortcutState& s) { return s.tableSelected && s.cartHasLines; },
       [](BillingMode) { return RegisterShortcut::printTableBill; }},
      {Qt::Key_F9, {}, amountDue,
       [](BillingMode mode) {
         // The one row whose routine depends on the mode: F9 pays with the selected method in the
         // scanner mode and follows the shop's quick-checkout setting in the other two.
         return mode == BillingMode::scanner ? RegisterShortcut::quickPay : RegisterShortcut::quickCheckout;
       }},
      {Qt::Key_F12, {}, amountDue, [](BillingMode) { return RegisterShortcut::fullCheckout; }},
      {Qt::Key_Delete, Qt::ControlModifier, hasLines, [](BillingMode) { return RegisterShortcut::clearCart; }},
      {Qt::Key_P, Qt::ControlModifier, inScanMode, [](BillingMode) { return RegisterShortcut::reprintLastBill; }},
      {Qt::Key_D, Qt::AltModifier, inScanMode, [](BillingMode) { return RegisterShortcut::openCashDrawer; }},
  }};
  return table;
}

}  // namespace

std::optional<RegisterShortcut> resolveRegisterShortcut(int key, Qt::KeyboardModifiers modifiers, BillingMode mode,
                                                        const RegisterShortcutState& state) {
  const Qt::KeyboardModifiers held = modifiers & kHeldModifiers;
  for (const Binding& binding : bindings()) {
    if (binding.key != key || binding.modifiers != held) continue;
    // The first row that matches settles the press, even when its condition fails. Each key and
    // modifier pair stands in the table once, so the order of rows does not matter; a second row
    // for the same pair would never be reached.
    if (!binding.acts(mode, state)) return std::nullopt;
    return binding.routine(mode);
  }
  return std::nullopt;
}

const std::vector<ShortcutHelpRow>& registerShortcutHelpRows() {
  // Written by hand, not derived from the bindings: a key added, moved or removed there needs the
  // same change here, or the help dialog tells something else.
  static const std::vector<ShortcutHelpRow> rows{
      {QStringLiteral("F1"), QStringLiteral("Show these shortcuts")},
      {QStringLiteral("F2"), QStringLiteral("Tables screen (saves the open table)")},
      {QStringLiteral("F3"), QStringLiteral("Search items")},
      {QStringLiteral("F4"), QStringLiteral("Send KOT to the kitchen")},
      {QStringLiteral("F6"), QStringLiteral("Print the table bill")},
      {QStringLiteral("F9"), QStringLiteral("Quick pay / print with the selected payment")},
      {QStringLiteral("F12"), QStringLiteral("Full checkout (tender, change, receipt)")},
      {QStringLiteral("Ctrl + Delete"), QStringLiteral("Clear the cart")},
      {QStringLiteral("Ctrl + P"), QStringLiteral("Reprint last bill (Scan mode)")},
      {QStringLiteral("Alt + D"), QStringLiteral("Open cash drawer (Scan mode)")},
  };
  return rows;
}

std::optional<QString> quickCheckoutMethod(QuickCheckoutMode mode, const QStringList& methods) {
  // While no methods are loaded, these three stand in, so the direct modes still have a list to
  // match against.
  const QStringList offered =
      methods.isEmpty() ? QStringList{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")} : methods;
  switch (mode) {
    case QuickCheckoutMode::askPayment:
      return std::nullopt;
    case QuickCheckoutMode::directPrint:
      // A fixed name, returned without looking at the offered methods.
      return QStringLiteral("Cash");
    case QuickCheckoutMode::directCash:
      return matchPaymentMethodToList(offered, QStringLiteral("cash"));
    case QuickCheckoutMode::directCard:
      return matchPaymentMethodToList(offered, QStringLiteral("card"));
    case QuickCheckoutMode::directUpi:
      return matchPaymentMethodToList(offered, QStringLiteral("upi"));
  }
  return std::nullopt;
}

}  // namespace morvado
