/*
 * Shows two choices for the device's role and marks the current one. A click only asks the role
 * notifier to set the new role; the marking waits for the role provider to report it, after which
 * refresh reads it again. Both listeners lead to refresh, since the role decides which button is
 * marked and the login setting whether either can be pressed.
 */
#include "features/staff/presentation/register_role_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/settings_tiles.h"
#include "features/staff/data/staff_role.h"
#include "features/staff/data/staff_settings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvado {

RegisterRoleSection::RegisterRoleSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sectionHeading(QStringLiteral("This device is signed in as"), this));
  column->addWidget(sectionNote(QStringLiteral("Change back to Admin here if you are the owner."), this));
  auto* row = new QHBoxLayout;
  admin_ = new ChoiceButton(QStringLiteral("Admin"), this);
  cashier_ = new ChoiceButton(QStringLiteral("Cashier"), this);
  row->addWidget(admin_, 1);
  row->addWidget(cashier_, 1);
  column->addLayout(row);
  connect(admin_, &QPushButton::clicked, this,
          [this] { spawn(container_.notifier(staffRoleProvider)->setRole(StaffRole::admin)); });
  connect(cashier_, &QPushButton::clicked, this,
          [this] { spawn(container_.notifier(staffRoleProvider)->setRole(StaffRole::cashier)); });
  refresh();
  keepUntilDestroyed(this, container_.listen(staffRoleProvider, [this](StaffRole) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { refresh(); }));
}

void RegisterRoleSection::refresh() {
  const StaffRole role = container_.read(staffRoleProvider);
  admin_->setSelected(role == StaffRole::admin);
  cashier_->setSelected(role == StaffRole::cashier);
  // Both buttons are disabled together, yet the current role stays marked, so the section still
  // tells it while PIN login is on.
  const bool editable = !container_.read(staffLoginEnabledProvider);
  admin_->setEnabled(editable);
  cashier_->setEnabled(editable);
}

}  // namespace morvado
