/*
 * Asks whether the register may close while its cart has lines. The dialog only asks: it neither
 * reads nor changes the cart, takes the line count from its caller and gives the answer back as
 * the dialog result. The file also registers a sample of the dialog under a name, for showing it
 * without a real cart.
 */
#include "features/billing/presentation/close_with_cart_dialog.h"

#include "core/widgets/dialog_button_row.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/register_message_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

CloseWithCartDialog::CloseWithCartDialog(int lineCount, QWidget* host) : QDialog(host) {
  setObjectName(QStringLiteral("closeWithCartDialog"));
  setWindowTitle(QStringLiteral("Close Morvado?"));
  auto* column = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* icon = new MaterialIcon(QStringLiteral("shopping_cart"), 24, IconStyle::filled, this);
  icon->setColor(kRegisterRed);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  head->addWidget(icon);
  head->addWidget(title, 1);
  column->addLayout(head);
  // Only a count of exactly 1 takes the singular: 1 gives "1 item", 3 gives "3 items".
  const QString lines = lineCount == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(lineCount);
  auto* text = new QLabel(QStringLiteral("The current bill has %1. The cart is not saved: closing now loses it.")
                              .arg(lines),
                          this);
  text->setObjectName(QStringLiteral("closeText"));
  text->setWordWrap(true);
  column->addWidget(text);
  // A scanner ends every code with Enter: neither answer is the default.
  QPushButton* close = addCancelConfirmRow(this, column, QStringLiteral("Close and lose the cart"),
                                           QStringLiteral("Keep selling"));
  close->setObjectName(QStringLiteral("closeAndLose"));
  close->setStyleSheet(filledButtonStyle(kRegisterRed));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(340);
}

namespace {

// The sample needs no container, since the count is passed in directly; 3 shows the plural
// wording. The dialog is made without a host, so no Qt parent will delete it.
const ShotRegistration kCloseWithCartShot{
    "close-with-cart", [](ProviderContainer&) -> QWidget* { return new CloseWithCartDialog(3, nullptr); }};

}  // namespace

}  // namespace morvado
