// "Table management": dining tables on or off, tables that follow the bills,
// and the way to the table list. Switching tables off also clears the table
// the billing screen had selected.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QWidget>

namespace morvado {

class LinkTile;
class SwitchTile;

class TableManagementSection : public QWidget {
  Q_OBJECT

 public:
  explicit TableManagementSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* tablesSwitch() const { return tables_; }
  SwitchTile* autoStatus() const { return autoStatus_; }
  LinkTile* manageTables() const { return manage_; }

 private:
  static Task<void> switchTables(ProviderContainer* container, bool on);
  void refresh();

  ProviderContainer& container_;
  SwitchTile* tables_;
  SwitchTile* autoStatus_;
  LinkTile* manage_;
};

}  // namespace morvado
