/*
 * Shows two switches and a link for dining tables in the settings. A toggle writes to its
 * provider's notifier, and the listeners then call refresh(), which sets the switches from the
 * stored values. The auto-status switch and the link appear only while tables are on.
 */
#include "features/kitchen/presentation/table_management_section.h"

#include "core/utils/subscription.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "features/settings/presentation/settings_navigation.h"
#include "core/widgets/settings_tiles.h"

#include <QVBoxLayout>

namespace morvado {

TableManagementSection::TableManagementSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  tables_ = new SwitchTile(QStringLiteral("table_restaurant"), QStringLiteral("Table management"),
                           QStringLiteral("Assign tables on bills, track occupied/available, and print table on KOT."), this);
  autoStatus_ = new SwitchTile(QString(), QStringLiteral("Auto-update table status"),
                               QStringLiteral("Occupied when selected on a bill; available again after checkout or "
                                              "clearing the cart."),
                               this);
  manage_ = new LinkTile(QString(), QStringLiteral("Manage tables"),
                         QStringLiteral("Add, rename, delete, and set occupied or available"), this);
  column->addWidget(tables_);
  column->addWidget(autoStatus_);
  column->addWidget(manage_);
  // Switching tables takes two awaited steps, so it runs in a static coroutine that needs only the
  // container and can go on after this section is destroyed.
  connect(tables_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(switchTables(&container_, on)); });
  connect(autoStatus_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(tableAutoStatusProvider)->setEnabled(on)); });
  connect(manage_, &OptionTile::clicked, this, [this] { pushSettingsPage(container_, QStringLiteral("/table-management")); });
  refresh();
  // Each subscription is tied to the section's lifetime, as its callback uses `this`.
  keepUntilDestroyed(this, container_.listen(tableManagementEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(tableAutoStatusProvider, [this](bool) { refresh(); }));
}

// The first write must finish before the selection is cleared; the other way round, the table
// would be deselected while tables still count as on. Switching on leaves the selection alone.
Task<void> TableManagementSection::switchTables(ProviderContainer* container, bool on) {
  co_await container->notifier(tableManagementEnabledProvider)->setEnabled(on);
  // Tables are already off here, so clearing the billing table frees no table.
  if (!on) co_await container->notifier(selectedBillingTableIdProvider)->select(std::nullopt);
}

void TableManagementSection::refresh() {
  const bool tables = container_.read(tableManagementEnabledProvider);
  tables_->setChecked(tables);
  autoStatus_->setChecked(container_.read(tableAutoStatusProvider));
  // Hides the tile without touching its value, so the auto-status choice is still there when
  // tables are switched on again.
  autoStatus_->setVisible(tables);
  manage_->setVisible(tables);
}

}  // namespace morvado
