// The offline picture catalogue: 472 pictures shipped with the app, each with
// an id, a label and keywords (assets/item_samples/image_catalog.json), drawn
// at build time under ":/assets/item_samples/<id>.jpg".
//
//   std::vector<ItemImageSuggestion> offered = ItemImageCatalog::suggestionsFor(name, category);
#pragma once

#include "features/inventory/data/item_image_suggestion.h"

#include <vector>

namespace morvado {

class ItemImageCatalog {
 public:
  ItemImageCatalog() = delete;

  static constexpr int kDefaultLimit = 8;

  // In catalogue order, which decides the alias table and ties in the ranking.
  static const std::vector<ItemImageSuggestion>& entries();
  // "assets/item_samples/<id>.jpg", for any text.
  static QString assetPathForId(const QString& id);
  // Exact, case-sensitive.
  static std::optional<ItemImageSuggestion> suggestionById(const QString& id);
  static std::vector<ItemImageSuggestion> suggestionsFor(const QString& itemName,
                                                         const std::optional<QString>& categoryName,
                                                         int limit = kDefaultLimit);
};

}  // namespace morvado
