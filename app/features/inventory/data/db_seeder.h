// Fills an empty catalogue with the sample for the shop's kind, so a new
// register can ring up a bill at once: the restaurant's menu, or the kind's
// sample catalogue. It never touches a catalogue that has categories.
#pragma once

#include "core/database/app_database.h"
#include "features/inventory/data/business_type.h"

#include <memory>

namespace morvado {

class DbSeeder {
 public:
  explicit DbSeeder(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // True when there is no category yet, active or not.
  Task<bool> isInventoryEmpty() const;
  // Database errors reach the caller; a partly written sample never stays. No
  // stock movement is written for the opening stock. The pictures come after,
  // from ItemSampleImages::backfillSampleItems.
  Task<void> seed(BusinessType type) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

}  // namespace morvado
