/*
 * Puts the table chip and the customer chip side by side in one row without margins, passing both
 * the same compact and fill choices.
 */
#include "features/kitchen/presentation/billing_table_and_customer_controls.h"

#include "features/billing/presentation/customer_tagging_bar.h"

#include <QHBoxLayout>

namespace morvado {

BillingTableAndCustomerControls::BillingTableAndCustomerControls(ProviderContainer& container,
                                                                 TableControlsOptions options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("billingTableAndCustomerControls"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // A hidden chip takes no space and no gap, so either alone spans the row.
  row->setSpacing(options.compact ? 6 : 8);
  // The stretch in front takes up the spare width, which pushes both chips to the right end.
  if (!options.fill) row->addStretch();
  tables_ = new BillingTableSelector(container, options, this);
  row->addWidget(tables_, options.fill ? 1 : 0);
  row->addWidget(new BillingCustomerBar(container, {.compact = options.compact, .fullWidth = options.fill}, this),
                 options.fill ? 1 : 0);
  // Matches the stretch factors: only a filling row asks its parent for extra width.
  setSizePolicy(options.fill ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

}  // namespace morvado
