/*
 * Joins the picture service and the offline catalogue behind three steps: list candidates for a
 * name, settle on one id, and store that id's picture. Listing adds offline entries after the
 * service's own, while the other two turn to offline data only when the service yields nothing
 * usable. A service that is off or failing needs no branch of its own, because it shows up as an
 * empty result.
 */
#include "features/inventory/data/item_image_suggestions.h"

#include "features/inventory/data/item_image_catalog.h"
#include "features/inventory/data/item_image_name_map.h"
#include "features/inventory/data/item_image_remote_api.h"
#include "features/inventory/data/item_image_storage.h"

#include <set>

namespace morvado {

QString itemImageDedupKey(const ItemImageSuggestion& suggestion) {
  // An id starting with "remote_" does not identify a picture across both lists, so the address or
  // asset path is the key instead. Any other id is, so "rice" from both lists counts once.
  if (!suggestion.id.isEmpty() && !suggestion.id.startsWith(QStringLiteral("remote_"))) return suggestion.id;
  if (suggestion.imageUrl) return *suggestion.imageUrl;
  if (suggestion.assetPath) return *suggestion.assetPath;
  return suggestion.id;
}

std::vector<ItemImageSuggestion> mergeItemImageSuggestions(const std::vector<ItemImageSuggestion>& online,
                                                           const std::vector<ItemImageSuggestion>& offline) {
  std::vector<ItemImageSuggestion> merged;
  std::set<QString> seen;
  for (const auto* list : {&online, &offline}) {
    for (const ItemImageSuggestion& suggestion : *list) {
      // Seven online and ten offline entries, two of them repeats, give seven plus the first three
      // new offline ones. With the online list first, its copy of a shared key is the one kept.
      if (merged.size() >= static_cast<std::size_t>(kMaxItemImageSuggestions)) return merged;
      if (seen.insert(itemImageDedupKey(suggestion)).second) merged.push_back(suggestion);
    }
  }
  return merged;
}

Task<std::vector<ItemImageSuggestion>> loadItemImageSuggestions(ProviderContainer& container, QString name,
                                                                std::optional<QString> categoryName) {
  if (name.trimmed().isEmpty()) co_return std::vector<ItemImageSuggestion>{};
  std::shared_ptr<ItemImageRemoteApi> remote = container.read(itemImageRemoteApiProvider);
  const std::vector<ItemImageSuggestion> online = co_await remote->fetchSuggestions(name, categoryName);
  // Offline entries are requested up to the full limit, since the online list may be empty and
  // repeats drop out in the merge.
  co_return mergeItemImageSuggestions(
      online, ItemImageNameMap::suggestionsFor(name, categoryName, kMaxItemImageSuggestions));
}

Task<std::optional<QString>> resolveBestCatalogImageId(ProviderContainer& container, QString name,
                                                       std::optional<QString> categoryName) {
  std::shared_ptr<ItemImageRemoteApi> remote = container.read(itemImageRemoteApiProvider);
  if (std::optional<QString> id = co_await remote->resolveCatalogId(name, categoryName)) co_return id;
  co_return ItemImageNameMap::resolveImageId(name, categoryName);
}

Task<std::optional<QString>> installImageForCatalogId(ProviderContainer& container, QString id, QString itemCode) {
  std::shared_ptr<ItemImageRemoteApi> remote = container.read(itemImageRemoteApiProvider);
  std::shared_ptr<ItemImageStorage> storage = container.read(itemImageStorageProvider);
  if (const std::optional<QString> url = co_await remote->imageUrlForCatalogId(id)) {
    // A download that fails is not the end: control falls through to the app asset of the same id.
    if (std::optional<QString> stored = co_await storage->installFromUrl(*url, itemCode)) co_return stored;
  }
  co_return co_await storage->installFromAsset(ItemImageCatalog::assetPathForId(id), itemCode);
}

}  // namespace morvado
