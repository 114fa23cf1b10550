// The sample catalogue of each shop kind and the restaurant's built-in menu,
// read from the app's data file assets/catalogues/sample_catalogues.json.
#pragma once

#include "features/inventory/data/business_type.h"

#include <QString>

#include <vector>

namespace morvado {

struct SeedItemSpec {
  QString name;
  QString code;
  double price = 0;
  double taxPercent = 0;
  double stock = 0;
  QString unit;  // written to the item as it stands: "NOS", "kg", "m", "pcs"
};

struct SeedCategorySpec {
  QString name;
  std::vector<SeedItemSpec> items;
};

// The catalogue that the sample CSV of the kind holds, and that seeding writes
// for every kind but the restaurant.
const std::vector<SeedCategorySpec>& sampleCatalogFor(BusinessType type);
// The restaurant's menu as seeding writes it: 5 categories, 42 items, unit NOS.
const std::vector<SeedCategorySpec>& restaurantMenu();

}  // namespace morvado
