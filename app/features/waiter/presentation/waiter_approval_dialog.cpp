#include "features/waiter/presentation/waiter_approval_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/presentation/manager_approval.h"
#include "features/waiter/data/waiter_server_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kWaiterApprovalShot{"waiter-approval-dialog", [](ProviderContainer& container) -> QWidget* {
  auto* dialog = new WaiterApprovalDialog(
      container, WaiterDevice{.tokenHash = QStringLiteral("shot"), .name = QStringLiteral("Android phone (web)"),
                              .ip = QStringLiteral("192.168.1.31")});
  dialog->setWindowFlags(Qt::Widget);
  return dialog;
}};

Task<void> allowDevice(QPointer<WaiterApprovalDialog> dialog, ProviderContainer* container, QString tokenHash) {
  dialog->allowButton()->setEnabled(false);
  const bool approved = co_await managerApprovesWithPin(dialog.data(), container);
  if (!dialog) co_return;
  dialog->allowButton()->setEnabled(true);
  if (!approved) co_return;
  co_await container->notifier(waiterServerProvider)->approve(tokenHash);
  if (dialog) dialog->done(QDialog::Accepted);
}

Task<void> denyDevice(QPointer<WaiterApprovalDialog> dialog, ProviderContainer* container, QString tokenHash) {
  co_await container->notifier(waiterServerProvider)->revoke(tokenHash);
  if (dialog) dialog->done(QDialog::Rejected);
}

}  // namespace

WaiterApprovalDialog::WaiterApprovalDialog(ProviderContainer& container, WaiterDevice device, QWidget* parent)
    : QDialog(parent), container_(container), device_(std::move(device)) {
  setObjectName(QStringLiteral("waiterApprovalDialog"));
  setWindowTitle(QStringLiteral("New phone wants to connect"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(12);
  column->addWidget(new MaterialIcon(QStringLiteral("smartphone"), 36, IconStyle::outlined, this), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("New phone wants to connect"), this);
  setTextStyle(title, TextStyle::titleLarge);
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  QString about = device_.name;
  if (device_.ip) about += QStringLiteral("  (%1)").arg(*device_.ip);
  about += QStringLiteral("\n\nAllow it only if it is your waiter's phone. It will be able to see the menu and tables "
                          "and send orders to the kitchen.");
  auto* text = new QLabel(about, this);
  text->setObjectName(QStringLiteral("waiterApprovalText"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setMinimumWidth(280);
  column->addWidget(text);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  deny_ = new QPushButton(QStringLiteral("Deny"), this);
  setButtonKind(deny_, ButtonKind::text);
  deny_->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  allow_ = new QPushButton(QStringLiteral("Allow"), this);
  setButtonKind(allow_, ButtonKind::filled);
  // Neither is the default: a scanner's Enter must not answer for the counter.
  deny_->setAutoDefault(false);
  allow_->setAutoDefault(false);
  buttons->addWidget(deny_);
  buttons->addWidget(allow_);
  column->addLayout(buttons);

  connect(allow_, &QPushButton::clicked, this,
          [this] { spawn(allowDevice(QPointer(this), &container_, device_.tokenHash)); });
  connect(deny_, &QPushButton::clicked, this,
          [this] { spawn(denyDevice(QPointer(this), &container_, device_.tokenHash)); });
}

}  // namespace morvado
