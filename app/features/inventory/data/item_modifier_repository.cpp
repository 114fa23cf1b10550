#include "features/inventory/data/item_modifier_repository.h"

namespace morvado {

Task<std::vector<ItemModifier>> ItemModifierRepository::activeForItem(std::int64_t itemId) const {
  auto database = database_;
  const ItemModifiersTable& modifiers = database->itemModifiers();
  Task<std::vector<ItemModifier>> reading =
      database->select(modifiers)
          .where(modifiers.itemId.equals(itemId) && modifiers.isActive.equals(true))
          .orderBy({modifiers.id.asc()})
          .get();
  co_return co_await std::move(reading);
}

}  // namespace morvado
