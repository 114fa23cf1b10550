// Deleting a catalogue product: its recipe lines (its own and where it is an
// ingredient), add-ons, price presets, stock notice and row go in one
// transaction. A product on saved bills is refused: its lines, returns and
// reports still name it.
//
//   try { co_await deleteCatalogueItem(db, id); } catch (const ItemDeleteRefused& refused) { show(refused.what()); }
#pragma once

#include "core/database/database_executor.h"

#include <cstdint>
#include <stdexcept>

namespace morvado {

class ItemDeleteRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nothing to do for an id that is gone already.
Task<void> deleteCatalogueItem(DatabaseExecutor db, std::int64_t itemId);

}  // namespace morvado
