#include "features/billing/presentation/register_shortcuts_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/register_shortcuts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

void showBillingShortcuts(QWidget* host) {
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("billingShortcutsDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QHBoxLayout;
  title->addWidget(new MaterialIcon(QStringLiteral("keyboard"), 22, IconStyle::outlined, dialog));
  auto* heading = new QLabel(QStringLiteral("Keyboard shortcuts"), dialog);
  setTextStyle(heading, TextStyle::titleLarge);
  title->addWidget(heading, 1);
  column->addLayout(title);
  auto* body = new QWidget(dialog);
  body->setFixedWidth(420);
  auto* rows = new QGridLayout(body);
  rows->setContentsMargins(0, 8, 0, 8);
  int row = 0;
  for (const ShortcutHelpRow& help : registerShortcutHelpRows()) {
    auto* cap = new QLabel(help.keyCap, body);
    cap->setObjectName(QStringLiteral("shortcutKeyCap"));
    cap->setFixedWidth(118);
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: 700; border: 1px solid palette(mid);"
                                      " border-radius: 4px; padding: 3px;"));
    auto* description = new QLabel(help.description, body);
    description->setWordWrap(true);
    rows->addWidget(cap, row, 0);
    rows->addWidget(description, row, 1);
    ++row;
  }
  column->addWidget(body);
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  dialog->open();
}

}  // namespace morvado
