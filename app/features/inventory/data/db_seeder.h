// Fills an empty catalogue with a small sample for the shop's kind, so a new
// register can ring up a bill at once. It never touches a catalogue that has
// categories.
#pragma once

#include "core/database/app_database.h"
#include "features/inventory/data/business_type.h"

#include <memory>

namespace morvado {

class DbSeeder {
 public:
  explicit DbSeeder(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // True when there is no category yet.
  Task<bool> isInventoryEmpty() const;
  // Database errors reach the caller; a partly written sample never stays.
  Task<void> seed(BusinessType type) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

// Installs the sample pictures of sample items that have none. Sample
// pictures arrive with the catalogue subsystem; until then there are none.
class ItemSampleImages {
 public:
  ItemSampleImages() = delete;
  static Task<void> backfillSampleItems(std::shared_ptr<AppDatabase> database);
};

}  // namespace morvado
