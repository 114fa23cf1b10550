/*
 * Builds a page of two cards, one to switch the role and one that leads to the backup settings.
 * What the page shows comes from staffRoleProvider: a click that passes its checks only asks the
 * provider's notifier for the new role, and the listener set up in the constructor then calls
 * refresh(). Clicks that change nothing, or are refused, call refresh() directly.
 */
#include "features/staff/presentation/team_management_screen.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_routes.h"
#include "core/widgets/settings_tiles.h"
#include "features/staff/data/staff_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The lambda hands out a screen without a parent, so whoever calls it has to own the widget.
const ShotRegistration kTeamShot{"team-management", [](ProviderContainer& container) -> QWidget* {
                                   return new TeamManagementScreen(container);
                                 }};

}  // namespace

TeamManagementScreen::TeamManagementScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 12, 24, 24);
  column->setSpacing(20);
  auto* title = new QLabel(QStringLiteral("Team & Devices"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* role = new Card(this);
  auto* roleColumn = new QVBoxLayout(role);
  roleColumn->setContentsMargins(20, 16, 20, 16);
  roleColumn->addWidget(sectionHeading(QStringLiteral("Role on this device"), role));
  roleColumn->addWidget(sectionNote(QStringLiteral("Admin: full access, settings included."), role));
  roleColumn->addWidget(sectionNote(QStringLiteral("Cashier: billing and a view of the inventory only."), role));
  auto* segments = new QHBoxLayout;
  admin_ = new ChoiceButton(QStringLiteral("Admin"), role);
  cashier_ = new ChoiceButton(QStringLiteral("Cashier"), role);
  segments->addWidget(admin_, 1);
  segments->addWidget(cashier_, 1);
  roleColumn->addLayout(segments);
  status_ = new QLabel(role);
  roleColumn->addWidget(status_);
  column->addWidget(role);
  // Both buttons share one handler; each lambda keeps its own copy of the role it stands for.
  for (auto [button, value] : {std::pair{admin_, StaffRole::admin}, std::pair{cashier_, StaffRole::cashier}}) {
    connect(button, &QPushButton::clicked, this, [this, value] {
      // This comes before the approval, so a click on the role already set never asks for a
      // manager. refresh() puts both buttons back in step with the stored role.
      if (value == container_.read(staffRoleProvider)) return refresh();
      if (!managerApproves(container_)) return refresh();
      // No refresh() here: the labels change when the provider reports the new role, not when it
      // is asked for.
      spawn(container_.notifier(staffRoleProvider)->setRole(value));
    });
  }

  auto* sharing = new Card(this);
  auto* sharingColumn = new QVBoxLayout(sharing);
  sharingColumn->setContentsMargins(20, 16, 20, 16);
  sharingColumn->addWidget(sectionHeading(QStringLiteral("Data sharing"), sharing));
  sharingColumn->addWidget(sectionNote(QStringLiteral("Items, categories, and customers are shared across devices via cloud "
                                                      "sync. Bills are stored locally on each device."),
                                       sharing));
  // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
  auto* backup = new QPushButton(QStringLiteral("Go to Backup && Sync"), sharing);
  setButtonKind(backup, ButtonKind::outlined);
  sharingColumn->addWidget(backup, 0, Qt::AlignLeft);
  connect(backup, &QPushButton::clicked, this,
          [this] { goToSettingsPage(container_, settingsLocation(SettingsCategory::backup)); });
  column->addWidget(sharing);
  column->addStretch();

  // refresh() uses admin_, cashier_ and status_, so it can run only after they have been created.
  refresh();
  // The listener captures this, so the subscription is tied to the life of the screen.
  keepUntilDestroyed(this, container_.listen(staffRoleProvider, [this](StaffRole) { refresh(); }));
}

QString TeamManagementScreen::statusText() const { return status_->text(); }

// Reads the role again instead of taking it as a parameter, so clicks and provider changes can
// share it.
void TeamManagementScreen::refresh() {
  const StaffRole role = container_.read(staffRoleProvider);
  admin_->setSelected(role == StaffRole::admin);
  cashier_->setSelected(role == StaffRole::cashier);
  status_->setText(QStringLiteral("Current: ") + (role == StaffRole::admin ? QStringLiteral("Admin — all features enabled")
                                                                           : QStringLiteral("Cashier — restricted to billing")));
  // Set on every call, so the orange of the cashier role goes away when the role returns to admin.
  status_->setStyleSheet(role == StaffRole::cashier ? QStringLiteral("color: #EF6C00; font-weight: 600;")
                                                    : QStringLiteral("font-weight: 600;"));
}

}  // namespace morvado
