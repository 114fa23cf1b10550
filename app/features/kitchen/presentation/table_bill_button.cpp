/*
 * Prints the selected table's bill on a press and keeps the button's label in step with the
 * table's stage. Changes to the cart, the selected table, the table setting or the overviews all
 * lead to refresh, which reads everything again instead of using the value it was notified with.
 */
#include "features/kitchen/presentation/table_bill_button.h"

#include "core/utils/subscription.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/billing_controller.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/settings/data/table_management_settings.h"

namespace morvado {

TableBillButton::TableBillButton(ProviderContainer& container, QWidget* parent)
    : QPushButton(parent), container_(container) {
  setObjectName(QStringLiteral("tableBillButton"));
  setIcon(materialIcon(QStringLiteral("receipt_long"), 16, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  setAutoDefault(false);
  auto refreshed = [this](const auto&) { refresh(); };
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(selectedBillingTableProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableOverviewsProvider, refreshed));
  connect(this, &QPushButton::clicked, this, [this] {
    if (const std::optional<DiningTable> table = container_.read(selectedBillingTableProvider)) {
      // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
      // its parameters but not the captures of a temporary lambda, which would be gone after the
      // first wait. The host is the window, not this button.
      spawn([](QPointer<QWidget> host, ProviderContainer* container, QString id) -> Task<void> {
        co_await printTableBill(host, *container, id);
      }(window(), &container_, table->id));
    }
  });
  refresh();
}

void TableBillButton::refresh() {
  const std::optional<DiningTable> table = container_.read(selectedBillingTableProvider);
  setVisible(container_.read(tableManagementVisibleProvider) && table &&
             !container_.read(billingControllerProvider).items.empty());
  // The button is hidden by now, so its old text can stay.
  if (!table) return;
  const std::optional<TableOverview> overview = overviewOf(container_.read(tableOverviewsProvider), table->id);
  // A table with no overview counts as not billed and shows "Bill".
  const bool billed = overview && overview->stage() == TableStage::billed;
  setText(billed ? QStringLiteral("Reprint") : QStringLiteral("Bill"));
  setToolTip(billed ? QStringLiteral("Reprint the table bill")
                    : QStringLiteral("Print the table bill (customer asks for the bill)"));
}

}  // namespace morvado
