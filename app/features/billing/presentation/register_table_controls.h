// What the register's screen shows and does for the dining table it bills:
// the table chip, the KOT and table bill buttons, the kitchen's part of a paid
// bill, the floor it leads to. Tables and KOTs belong to the kitchen feature,
// which stands above billing and supplies this hook
// (features/kitchen/presentation/kitchen_register_controls.cpp).
//
//   const RegisterTableControls& tables = container.read(registerTableControlsProvider);
//   header->addWidget(tables.sendKotButton(this));
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"
#include "features/billing/data/checkout_result.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace morvado {

struct TableControlsOptions {
  bool compact = false;  // smaller spacing, icons and type
  bool fill = false;     // takes the whole width it is given
};

struct RegisterTableControls {
  // The row of the table chip and the customer chip.
  std::function<QWidget*(TableControlsOptions options, QWidget* parent)> tableAndCustomerControls;
  // The "KOT" button, and the selected table's "Bill" button.
  std::function<QWidget*(QWidget* parent)> sendKotButton;
  std::function<QWidget*(QWidget* parent)> tableBillButton;
  // The kitchen's ticket of a paid bill (printPaidBillKot); false once its failure is shown.
  std::function<Task<bool>(CheckoutResult result)> printPaidBillKot;
  // F4: the table's changes since its last KOT, or the counter cart whole; tells the outcome.
  std::function<Task<void>(QPointer<QWidget> screen)> sendCartKot;
  // F6: the table's bill before payment (printTableBill).
  std::function<Task<bool>(QPointer<QWidget> context, QString tableId)> printTableBill;
  // The cart cleared at a table: the table's order comes back as it was saved.
  std::function<Task<void>(QPointer<QWidget> screen, QString tableId)> restoreSavedOrder;
  // The floor of all tables.
  std::function<QString()> tablesLocation;
};

extern const Provider<RegisterTableControls> registerTableControlsProvider;

}  // namespace morvado
