// ItemModifierRepository: the paid add-ons of catalogue items (ginger in a tea).
// Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/providers/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

class ItemModifierRepository {
 public:
  explicit ItemModifierRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // The item's active add-ons, in the order they were added: what the add-on picker offers.
  Task<std::vector<ItemModifier>> activeForItem(std::int64_t itemId) const;
  // All of the item's add-ons, active or not, in id order; again after every change.
  Stream<std::vector<ItemModifier>> watchForItem(std::int64_t itemId) const;
  // The name is stored trimmed; the add-on starts active.
  Task<std::int64_t> add(std::int64_t itemId, QString name, double extraPrice) const;
  Task<int> remove(std::int64_t id) const;
  Task<int> setActive(std::int64_t id, bool active) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

extern const Provider<std::shared_ptr<ItemModifierRepository>> itemModifierRepositoryProvider;

}  // namespace morvado
