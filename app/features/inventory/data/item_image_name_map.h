// Matches an item's name (and category) against the offline picture
// catalogue. Pure and synchronous: the item editor calls it while it redraws.
//
//   std::optional<QString> id = ItemImageNameMap::resolveImageId("Masala Dosa", "Breakfast");
#pragma once

#include "features/inventory/data/item_image_suggestion.h"

#include <QHash>

#include <vector>

namespace morvado {

struct RankedImage {
  QString id;
  int score = 0;

  bool operator==(const RankedImage&) const = default;
};

class ItemImageNameMap {
 public:
  ItemImageNameMap() = delete;

  // Candidates below this score are never offered.
  static constexpr int kMinScore = 40;

  // Lower case, only a-z, 0-9 and single spaces, trimmed.
  static QString normalize(const QString& text);
  // Every keyword of the catalogue to the id of the last entry that lists it.
  static const QHash<QString, QString>& aliases();
  // Every scoring entry, best first (catalogue order among equals), at most limit.
  static std::vector<RankedImage> rank(const QString& itemName, const std::optional<QString>& categoryName, int limit);
  static std::vector<ItemImageSuggestion> suggestionsFor(const QString& itemName,
                                                         const std::optional<QString>& categoryName, int limit);
  static std::optional<QString> resolveImageId(const QString& itemName, const std::optional<QString>& categoryName);
};

}  // namespace morvado
