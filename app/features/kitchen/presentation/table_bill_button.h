// The register's "Bill" button for the selected table: prints the table's bill
// before payment, "Reprint" once it was printed and the order is unchanged.
// Shown only with table management on, a table selected and lines in the cart.
//
//   header->addWidget(new TableBillButton(container, this));
#pragma once

#include "core/providers/provider_container.h"

#include <QPushButton>

namespace morvado {

class TableBillButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TableBillButton(ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderContainer& container_;
};

}  // namespace morvado
