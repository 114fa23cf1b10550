/*
 * Shows two switches and a link for dining tables, all following the stored settings. Toggling a
 * switch writes to its notifier, and the listeners on both providers then call refresh, which
 * reads the values back into the tiles. A change made elsewhere therefore reaches the tiles by the
 * same path.
 */
#include "features/settings/presentation/table_management_section.h"

#include "core/utils/subscription.h"
#include "features/settings/data/table_management_settings.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_tiles.h"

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
  // The handler leaves the other tiles alone; they appear or disappear in refresh, once the
  // provider reports the new value.
  connect(tables_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(tableManagementEnabledProvider)->setEnabled(on)); });
  connect(autoStatus_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(tableAutoStatusProvider)->setEnabled(on)); });
  connect(manage_, &OptionTile::clicked, this, [this] { pushSettingsPage(container_, QStringLiteral("/table-management")); });
  // Sets the first state by hand, so the tiles are right before any change is reported.
  refresh();
  keepUntilDestroyed(this, container_.listen(tableManagementEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(tableAutoStatusProvider, [this](bool) { refresh(); }));
}

void TableManagementSection::refresh() {
  const bool tables = container_.read(tableManagementEnabledProvider);
  tables_->setChecked(tables);
  autoStatus_->setChecked(container_.read(tableAutoStatusProvider));
  // The second switch and the link make sense only with tables on. Hiding the switch does not
  // write its setting, so it comes back showing the stored value.
  autoStatus_->setVisible(tables);
  manage_->setVisible(tables);
}

}  // namespace morvado
