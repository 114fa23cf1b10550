// "Kitchen order (KOT)": kitchen tickets and their options with the kitchen
// printer, the way to the waiter phones (with the waiter server's state), and
// turning this device into a waiter phone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class KitchenPrinterCard;
class LinkTile;
class SwitchTile;

class KotSection : public QWidget {
  Q_OBJECT

 public:
  explicit KotSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* kotSwitch() const { return kot_; }
  bool showsKotOptions() const;
  KitchenPrinterCard* kitchenPrinter() const { return kitchenPrinter_; }
  LinkTile* waiterPhones() const { return waiterPhones_; }
  LinkTile* useAsWaiterPhone() const { return useAsWaiter_; }

 private:
  static Task<void> switchToWaiterPhone(QPointer<KotSection> self, ProviderContainer* container);
  void refresh();

  ProviderContainer& container_;
  SwitchTile* kot_;
  QWidget* options_;
  SwitchTile* onCheckout_;
  SwitchTile* perRound_;
  KitchenPrinterCard* kitchenPrinter_;
  LinkTile* waiterPhones_;
  LinkTile* useAsWaiter_;
};

}  // namespace morvado
