// "Staff & shop operations": the ways to the staff, attendance, shifts,
// expenses, stock, suppliers and GST pages, and the shift switch, which only
// those who may manage can change while PIN login is on.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class LinkTile;
class SwitchTile;

class OperationsSection : public QWidget {
  Q_OBJECT

 public:
  explicit OperationsSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* shiftSwitch() const { return shifts_; }
  // The rows shown, by title, in order.
  QStringList rowTitles() const;

 private:
  LinkTile* addLink(const QString& icon, const QString& title, const QString& subtitle, const QString& route);
  void refresh();

  ProviderContainer& container_;
  LinkTile* staff_ = nullptr;
  SwitchTile* shifts_ = nullptr;
  LinkTile* openShifts_ = nullptr;
};

}  // namespace morvado
