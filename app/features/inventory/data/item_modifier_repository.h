// ItemModifierRepository: the paid add-ons of catalogue items (ginger in a tea).
// Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/providers/provider.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

class ItemModifierRepository {
 public:
  explicit ItemModifierRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // The item's active add-ons, in the order they were added: what the add-on picker offers.
  Task<std::vector<ItemModifier>> activeForItem(std::int64_t itemId) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<ItemModifierRepository>> itemModifierRepositoryProvider{
    "itemModifierRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ItemModifierRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
