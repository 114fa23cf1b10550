/*
 * Takes an item through up to two questions, add-ons first and then quantity or preset, and puts
 * the result in the cart as its last step, so a cancelled question leaves the cart untouched. Each
 * wait can outlast the container or the screen, so the container is checked before it is used
 * again and the screen before a dialog opens.
 */
#include "features/billing/data/add_item_to_billing_cart.h"

#include "features/billing/data/billing_controller.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/item_modifier_repository.h"
#include "features/inventory/data/item_price_preset_repository.h"

#include <utility>
#include <vector>

namespace morvado {

Task<void> addItemToBillingCart(std::shared_ptr<AddItemPrompts> screen, ProviderContainer* container, Item item) {
  // Taken before the first wait, because the raw container pointer alone cannot tell whether the
  // container still exists.
  const LifetimeWatch containerAlive = container->watch();
  const SellUnit unit = sellUnitFromStorage(item.sellUnit);
  // Items with an id below 1 have no catalogue row to look up, so they skip both add-ons and
  // presets.
  const bool catalogueItem = item.id >= 1;

  std::vector<CartModifier> chosen;
  if (catalogueItem) {
    Task<std::vector<ItemModifier>> reading = container->read(itemModifierRepositoryProvider)->activeForItem(item.id);
    std::vector<ItemModifier> modifiers = co_await std::move(reading);
    if (!modifiers.empty()) {
      if (!containerAlive.alive() || !screen->stillShown()) co_return;
      Task<std::optional<std::vector<CartModifier>>> picking = screen->pickItemModifiers(item, std::move(modifiers));
      std::optional<std::vector<CartModifier>> picked = co_await std::move(picking);
      // Cancelling ends the whole add, while an empty choice goes on without add-ons.
      if (!picked) co_return;
      chosen = std::move(*picked);
    }
  }

  std::vector<ItemPricePreset> presets;
  if (catalogueItem) {
    if (!containerAlive.alive()) co_return;
    Task<std::vector<ItemPricePreset>> reading = container->read(itemPricePresetRepositoryProvider)->forItem(item.id);
    presets = co_await std::move(reading);
  }
  if (!containerAlive.alive()) co_return;
  std::shared_ptr<BillingController> cart = container->notifier(billingControllerProvider);
  if (!unit.isDecimal && presets.empty()) {
    cart->addItem(std::move(item), 1, std::move(chosen));
    co_return;
  }

  if (!screen->stillShown()) co_return;
  // The item is copied here, not moved, because the cart still needs it after the answer.
  Task<std::optional<QtyEntry>> asking = screen->showQtyEntryDialog(item, std::move(presets));
  const std::optional<QtyEntry> entry = co_await std::move(asking);
  if (!entry || !containerAlive.alive() || !screen->stillShown()) co_return;
  // A typed or weighed 0.75 goes in as quantity 0.75 together with the chosen add-ons.
  if (const auto* entered = std::get_if<QtyEntered>(&*entry)) {
    cart->addItem(std::move(item), entered->quantity, std::move(chosen));
  } else {
    // A preset is a priced pack of its own; the add-ons chosen before do not apply to it.
    cart->addPreset(item, std::get<PresetChosen>(*entry).preset);
  }
}

}  // namespace morvado
