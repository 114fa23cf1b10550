// "Table management": dining tables on or off, tables that follow the bills,
// and the way to the table list.
#pragma once

#include "core/providers/provider_container.h"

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
  void refresh();

  ProviderContainer& container_;
  SwitchTile* tables_;
  SwitchTile* autoStatus_;
  LinkTile* manage_;
};

}  // namespace morvado
