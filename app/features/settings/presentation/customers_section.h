// "Customers & loyalty": the customer database switch and, while it is on, the
// way to the customers page and the loyalty points with their two rates.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class LinkTile;
class SwitchTile;

class CustomersSection : public QWidget {
  Q_OBJECT

 public:
  explicit CustomersSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* moduleSwitch() const { return module_; }
  SwitchTile* loyaltySwitch() const { return loyalty_; }
  LinkTile* earnRate() const { return earnRate_; }
  LinkTile* redeemValue() const { return redeemValue_; }
  bool showsModuleBody() const;

 private:
  void refresh();

  ProviderContainer& container_;
  SwitchTile* module_;
  QWidget* moduleBody_;
  SwitchTile* loyalty_;
  QWidget* rates_;
  LinkTile* earnRate_;
  LinkTile* redeemValue_;
};

}  // namespace morvado
