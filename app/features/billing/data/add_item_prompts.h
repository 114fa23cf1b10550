// What adding an item asks of the screen it is added from: whether the screen
// is still shown, the add-on picker and the quantity dialog. The register's
// screens implement it with their dialogs; the add flow itself
// (add_item_to_billing_cart.h) stays free of widgets.
#pragma once

#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_modifier.h"

#include <optional>
#include <variant>
#include <vector>

namespace morvado {

// The quantity dialog's answers: a quantity typed or weighed, or a price preset picked.
struct QtyEntered {
  double quantity = 0;
};
struct PresetChosen {
  ItemPricePreset preset;
};
using QtyEntry = std::variant<QtyEntered, PresetChosen>;

class AddItemPrompts {
 public:
  virtual ~AddItemPrompts() = default;

  virtual bool stillShown() const = 0;
  // The add-ons chosen (possibly none), or none when the picker was cancelled.
  virtual Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(Item item,
                                                                           std::vector<ItemModifier> modifiers) = 0;
  // None when the dialog was dismissed.
  virtual Task<std::optional<QtyEntry>> showQtyEntryDialog(Item item, std::vector<ItemPricePreset> presets) = 0;
};

}  // namespace morvado
