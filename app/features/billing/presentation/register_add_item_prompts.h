// The register's answers to the add flow's questions: the add-on picker and
// the quantity dialog, shown over the screen the item is added from.
//
//   spawn(addItemToBillingCart(registerAddItemPrompts(this, container), &container, item));
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/data/add_item_prompts.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class RegisterAddItemPrompts : public AddItemPrompts {
 public:
  RegisterAddItemPrompts(QWidget* host, ProviderContainer& container) : host_(host), container_(container) {}

  bool stillShown() const override { return host_ && host_->isVisible(); }
  Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(Item item,
                                                                   std::vector<ItemModifier> modifiers) override;
  Task<std::optional<QtyEntry>> showQtyEntryDialog(Item item, std::vector<ItemPricePreset> presets) override;

 private:
  QPointer<QWidget> host_;
  ProviderContainer& container_;
};

}  // namespace morvado
