// The register's table chip: the table being billed and its stage ("Table 3 ·
// Running"), or "Select table". Its menu switches the register to another
// table or to counter billing (the table left keeps its cart), opens the floor
// or table management, and runs the selected table's actions (bill, shift,
// merge, cancel). "Add tables"
// while none exist; nothing while table management is off.
//
//   row->addWidget(new BillingTableSelector(container, {.compact = true, .fill = true}, this));
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/presentation/register_table_controls.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QMenu;
class QPushButton;

namespace morvado {

class ElidedLabel;
class MaterialIcon;

class BillingTableSelector : public QWidget {
  Q_OBJECT

 public:
  BillingTableSelector(ProviderContainer& container, TableControlsOptions options, QWidget* parent = nullptr);

  QString shownText() const;
  // Opens the menu under the chip; its actions carry what they choose.
  QMenu* openMenu();

 private:
  void refresh();
  void choose(const std::optional<QString>& value);
  static Task<void> switchTable(QPointer<BillingTableSelector> selector, ProviderContainer* container,
                                std::optional<QString> tableId);
  // Prints the bill, shifts, merges or cancels the selected table's order.
  static Task<void> runAction(QPointer<BillingTableSelector> selector, ProviderContainer* container, QString tableId,
                              QString action);

  ProviderContainer& container_;
  TableControlsOptions options_;
  QPushButton* addTables_;
  QPushButton* chip_;
  MaterialIcon* icon_;
  ElidedLabel* label_;
  ElidedLabel* stage_;
};

}  // namespace morvado
