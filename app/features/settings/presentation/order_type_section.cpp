/*
 * Shows two independent switches, one for asking the order type and one for returning to the
 * tables. Each toggle is written through its provider's notifier, and listeners on both providers
 * call refresh() to bring the tiles back in line with what is stored.
 */
#include "features/settings/presentation/order_type_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "features/settings/data/order_type_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "core/widgets/settings_tiles.h"

#include <QVBoxLayout>

namespace morvado {

OrderTypeSection::OrderTypeSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  ask_ = new SwitchTile(QStringLiteral("room_service"), QStringLiteral("Ask order type"),
                        QStringLiteral("Show Dine-in / Takeaway / Delivery in billing; printed on receipts and KOT."), this);
  backToTables_ = new SwitchTile(QStringLiteral("table_restaurant"), QStringLiteral("Back to tables after payment"),
                                 QStringLiteral("When a table bill is paid, billing returns to the tables screen."), this);
  column->addWidget(ask_);
  column->addWidget(new Divider(this));
  column->addWidget(backToTables_);
  connect(ask_, &SwitchTile::toggled, this, [this](bool on) { spawn(container_.notifier(orderTypeEnabledProvider)->set(on)); });
  connect(backToTables_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(returnToTablesAfterBillProvider)->set(on)); });
  // The first refresh() sets the starting positions; the listeners after it cover later changes,
  // including those made outside this section. They are tied to the widget's lifetime because they
  // capture it.
  refresh();
  keepUntilDestroyed(this, container_.listen(orderTypeEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(returnToTablesAfterBillProvider, [this](bool) { refresh(); }));
}

// Rereads both settings whichever one changed, so neither tile depends on the value a listener was
// handed.
void OrderTypeSection::refresh() {
  ask_->setChecked(container_.read(orderTypeEnabledProvider));
  backToTables_->setChecked(container_.read(returnToTablesAfterBillProvider));
}

}  // namespace morvado
