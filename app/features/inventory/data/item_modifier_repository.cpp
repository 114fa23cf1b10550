/*
 * Queries and changes the modifiers that belong to an item. The one-time calls are coroutines that
 * first copy the shared database pointer into their own frame, so the database stays alive across
 * the wait even if the repository is released. Both reads sort by id, which keeps the order steady
 * between them.
 */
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

// Unlike activeForItem, this has no filter on isActive, so a modifier that was switched off stays
// in the watched list and can be switched on again.
Stream<std::vector<ItemModifier>> ItemModifierRepository::watchForItem(std::int64_t itemId) const {
  const ItemModifiersTable& modifiers = database_->itemModifiers();
  return database_->select(modifiers).where(modifiers.itemId.equals(itemId)).orderBy({modifiers.id.asc()}).watch();
}

// The name is trimmed before it is stored: " Extra cheese " is saved as "Extra cheese".
Task<std::int64_t> ItemModifierRepository::add(std::int64_t itemId, QString name, double extraPrice) const {
  auto database = database_;
  Task<std::int64_t> inserting = database->insert(
      database->itemModifiers(), ItemModifiersCompanion::insert(itemId, name.trimmed(), {.extraPrice = extraPrice}));
  co_return co_await std::move(inserting);
}

Task<int> ItemModifierRepository::remove(std::int64_t id) const {
  auto database = database_;
  Task<int> deleting = database->deleteWhere(database->itemModifiers(), database->itemModifiers().id.equals(id));
  co_return co_await std::move(deleting);
}

// The companion names only isActive, so switching a modifier off needs neither its name nor its
// price, and the row remains, unlike with remove.
Task<int> ItemModifierRepository::setActive(std::int64_t id, bool active) const {
  auto database = database_;
  Task<int> updating = database->update(database->itemModifiers(), ItemModifiersCompanion{.isActive = active},
                                        database->itemModifiers().id.equals(id));
  co_return co_await std::move(updating);
}

const Provider<std::shared_ptr<ItemModifierRepository>> itemModifierRepositoryProvider{
    "itemModifierRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ItemModifierRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
