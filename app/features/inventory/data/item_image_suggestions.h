// What the item editor asks for pictures: the picture service first, the
// offline catalogue after it or instead of it.
//
//   std::vector<ItemImageSuggestion> offered = co_await loadItemImageSuggestions(container, name, category);
//   std::optional<QString> id = co_await resolveBestCatalogImageId(container, name, category);
//   std::optional<QString> path = co_await installImageForCatalogId(container, *id, itemCode);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/inventory/data/item_image_suggestion.h"

#include <vector>

namespace morvado {

inline constexpr int kMaxItemImageSuggestions = 10;

// The key under which the merged list keeps a suggestion once.
QString itemImageDedupKey(const ItemImageSuggestion& suggestion);
// Service suggestions first, then offline ones, each key once, at most kMaxItemImageSuggestions.
std::vector<ItemImageSuggestion> mergeItemImageSuggestions(const std::vector<ItemImageSuggestion>& online,
                                                           const std::vector<ItemImageSuggestion>& offline);

Task<std::vector<ItemImageSuggestion>> loadItemImageSuggestions(ProviderContainer& container, QString name,
                                                                std::optional<QString> categoryName);
Task<std::optional<QString>> resolveBestCatalogImageId(ProviderContainer& container, QString name,
                                                       std::optional<QString> categoryName);
// The stored picture's path: the service's picture when it serves one, else the app asset.
Task<std::optional<QString>> installImageForCatalogId(ProviderContainer& container, QString id, QString itemCode);

}  // namespace morvado
