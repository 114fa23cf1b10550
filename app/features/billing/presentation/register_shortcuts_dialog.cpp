/*
 * Builds and opens the dialog that explains the register's keys. Its rows come from the same
 * module as the bindings, one grid row for each help entry. One builder serves both the register
 * and the shot registration, and only the register's path opens the dialog and has it delete
 * itself.
 */
#include "features/billing/presentation/register_shortcuts_dialog.h"

#include "core/widgets/dialog_scroll_body.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/register_shortcuts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kKeyCapWidth = 118;

// Returns the dialog unopened; with a null host it has no parent, and the caller must see to its
// deletion.
QDialog* billingShortcutsDialog(QWidget* host) {
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("billingShortcutsDialog"));
  dialog->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QHBoxLayout;
  title->addWidget(new MaterialIcon(QStringLiteral("keyboard"), 22, IconStyle::outlined, dialog));
  auto* heading = new QLabel(QStringLiteral("Keyboard shortcuts"), dialog);
  setTextStyle(heading, TextStyle::titleLarge);
  title->addWidget(heading, 1);
  column->addLayout(title);
  auto* body = new QWidget;
  body->setFixedWidth(420);
  auto* rows = new QGridLayout(body);
  rows->setContentsMargins(0, 8, 0, 8);
  int row = 0;
  for (const ShortcutHelpRow& help : registerShortcutHelpRows()) {
    auto* cap = new QLabel(help.keyCap, body);
    cap->setObjectName(QStringLiteral("shortcutKeyCap"));
    // At least the cap's width, more where a key's name needs it ("Ctrl + Delete" in a wide face).
    cap->setMinimumWidth(kKeyCapWidth);
    // The fixed policy keeps a cap at its own size. Of the body's 420 pixels a cap of 118 leaves
    // about 300 for the description, which wraps when longer.
    cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: 700; border: 1px solid palette(mid);"
                                      " border-radius: 4px; padding: 3px;"));
    auto* description = new QLabel(help.description, body);
    description->setWordWrap(true);
    rows->addWidget(cap, row, 0);
    rows->addWidget(description, row, 1);
    ++row;
  }
  // On a short screen the rows scroll; the Close button stays.
  column->addWidget(new DialogScrollBody(body, dialog), 1);
  auto* buttons = new QDialogButtonBox(dialog);
  // The reject role makes the box emit rejected(), which the next line ties to closing the dialog.
  // A button with another role would leave it open.
  buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  return dialog;
}

const ShotRegistration kShortcutsShot{"register-shortcuts", [](ProviderContainer&) -> QWidget* {
  return billingShortcutsDialog(nullptr);
}};

}  // namespace

void showBillingShortcuts(QWidget* host) {
  QDialog* dialog = billingShortcutsDialog(host);
  // The dialog is a child of the host, so without this each closed dialog would stay in memory
  // until the host goes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once; the dialog is modal to its window while the event loop goes on.
  dialog->open();
}

}  // namespace morvado
