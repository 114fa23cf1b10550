/*
 * Asks before the whole cart is emptied. showClearCartDialog() is the way in: an empty cart gets
 * only a short message, and any other cart gets a dialog that names its number of lines. Nothing
 * in the cart changes until the confirm button runs clear(), which empties it through the billing
 * notifier, closes the dialog and reports the result.
 */
#include "features/billing/presentation/clear_cart_dialog.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr std::chrono::seconds kMessageTime{4};

}  // namespace

ClearCartDialog::ClearCartDialog(ProviderContainer& container, int lineCount, QWidget* host)
    : QDialog(host), container_(container) {
  setObjectName(QStringLiteral("clearCartDialog"));
  setWindowTitle(QStringLiteral("Clear cart"));
  auto* column = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* icon = new MaterialIcon(QStringLiteral("delete"), 24, IconStyle::filled, this);
  icon->setColor(kRegisterRed);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  head->addWidget(icon);
  head->addWidget(title, 1);
  column->addLayout(head);
  auto* text = new QLabel(
      QStringLiteral("Clear all %1 items from the current bill?\nThis action cannot be undone.").arg(lineCount), this);
  text->setObjectName(QStringLiteral("clearText"));
  text->setWordWrap(true);
  column->addWidget(text);
  QPushButton* clearButton = addCancelConfirmRow(this, column, QStringLiteral("Clear"));
  clearButton->setObjectName(QStringLiteral("clear"));
  clearButton->setStyleSheet(filledButtonStyle(kRegisterRed));
  connect(clearButton, &QPushButton::clicked, this, &ClearCartDialog::clear);
  setMinimumWidth(340);
}

// The cart is emptied first, so whoever hears of the dialog's acceptance already finds it empty.
// The message comes last and uses no member, as the dialog is on its way out by then.
void ClearCartDialog::clear() {
  container_.notifier(billingControllerProvider)->clearCart();
  accept();
  showAppSnackBar(QStringLiteral("Cart cleared"), kRegisterRed, kMessageTime);
}

void showClearCartDialog(QWidget* host, ProviderContainer& container) {
  const BillingState& cart = container.read(billingControllerProvider);
  if (cart.items.empty()) {
    showAppSnackBar(QStringLiteral("Cart is already empty"), kRegisterRed, kMessageTime);
    return;
  }
  // The count is copied into the text here and does not follow later cart changes. open() returns
  // at once, so the dialog lives on the heap and WA_DeleteOnClose frees it.
  auto* dialog = new ClearCartDialog(container, static_cast<int>(cart.items.size()), host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace morvado
