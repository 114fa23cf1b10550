// The register's row of the table chip and the customer chip, each shown only
// while its module is on. With fill the two share the row's width; otherwise
// the row is as wide as its content, at the right end.
//
//   header->addWidget(new BillingTableAndCustomerControls(container, {.compact = true, .fill = true}, this), 1);
#pragma once

#include "core/providers/provider_container.h"
#include "features/kitchen/presentation/billing_table_selector.h"

#include <QWidget>

namespace morvado {

class BillingTableAndCustomerControls : public QWidget {
  Q_OBJECT

 public:
  BillingTableAndCustomerControls(ProviderContainer& container, TableControlsOptions options,
                                  QWidget* parent = nullptr);

  BillingTableSelector* tableSelector() const { return tables_; }

 private:
  BillingTableSelector* tables_;
};

}  // namespace morvado
