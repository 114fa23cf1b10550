// "Billing Preferences": instant bill mode, what the big checkout button and
// F9 do, and the bill archive block the backup feature registers.
#pragma once

#include "core/providers/provider_container.h"
#include "features/settings/data/shop_profile.h"

#include <QWidget>

#include <map>

namespace morvado {

class OptionTile;
class SwitchTile;

class BillingPreferencesSection : public QWidget {
  Q_OBJECT

 public:
  explicit BillingPreferencesSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* instantBill() const { return instantBill_; }
  OptionTile* checkoutChoice(QuickCheckoutMode mode) const { return choices_.at(mode); }

 private:
  void refresh();

  ProviderContainer& container_;
  SwitchTile* instantBill_;
  std::map<QuickCheckoutMode, OptionTile*> choices_;
};

}  // namespace morvado
