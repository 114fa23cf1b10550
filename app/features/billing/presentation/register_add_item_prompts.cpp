/*
 * Answers the add flow's questions by opening the register's dialogs over the host, each time
 * after checking that the host still exists and is visible. A host that has gone or is hidden
 * gives an empty answer and no dialog.
 */
#include "features/billing/presentation/register_add_item_prompts.h"

#include "features/billing/presentation/item_modifier_picker.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "features/billing/presentation/register_dialogs.h"

namespace morvado {

Task<std::optional<std::vector<CartModifier>>> RegisterAddItemPrompts::pickItemModifiers(
    Item item, std::vector<ItemModifier> modifiers) {
  // This function is not a coroutine, so even the early way out must return a task; the lambda
  // captures nothing and yields nullopt when awaited.
  if (!stillShown()) return []() -> Task<std::optional<std::vector<CartModifier>>> { co_return std::nullopt; }();
  return morvado::pickItemModifiers(host_, container_, std::move(item), std::move(modifiers));
}

Task<std::optional<QtyEntry>> RegisterAddItemPrompts::showQtyEntryDialog(Item item,
                                                                         std::vector<ItemPricePreset> presets) {
  if (!stillShown()) return []() -> Task<std::optional<QtyEntry>> { co_return std::nullopt; }();
  return morvado::showQtyEntryDialog(host_, container_, std::move(item), std::nullopt, std::move(presets));
}

std::shared_ptr<AddItemPrompts> registerAddItemPrompts(QWidget* host, ProviderContainer& container) {
  return std::make_shared<RegisterAddItemPrompts>(host, container);
}

}  // namespace morvado
