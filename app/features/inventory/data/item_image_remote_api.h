// The maker's item picture service: suggestions for an item name, the
// picture id for a name, and the pictures themselves. Its base address is the
// build setting unless the preference `item_image_service_base_url` names
// another; with neither the service is off and no request is made.
//
//   auto remote = container.read(itemImageRemoteApiProvider);
//   std::vector<ItemImageSuggestion> online = co_await remote->fetchSuggestions(name, category);
//
// Nothing throws: a failure is logged and gives the empty result. An answer
// over kMaxJsonAnswerBytes is a failure; answers are read off the UI thread,
// labels and keywords cut to an item name's 100 characters without control
// characters, and an entry whose id is longer than that is left out.
#pragma once

#include "core/services/http_client.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "features/inventory/data/item_image_suggestion.h"

#include <optional>
#include <vector>

namespace morvado {

inline constexpr ServiceAddress kItemImageServiceAddress{"item_image_service_base_url",
                                                         build::kItemImageServiceBaseUrl};

class ItemImageRemoteApi {
 public:
  static constexpr int kMinScore = 40;
  static constexpr int kSuggestLimit = 10;

  ItemImageRemoteApi(std::shared_ptr<HttpClient> http, std::shared_ptr<Preferences> preferences)
      : http_(std::move(http)), preferences_(std::move(preferences)) {}

  Task<bool> isConfigured() const;
  // "<base>/api.php?action=image&id=<id>"; none while the service is off.
  Task<std::optional<QString>> imageUrlForCatalogId(QString id) const;
  Task<std::optional<QString>> resolveCatalogId(QString name, std::optional<QString> categoryName) const;
  // In the service's order, entries scored below kMinScore left out.
  Task<std::vector<ItemImageSuggestion>> fetchSuggestions(QString name, std::optional<QString> categoryName) const;

  // The endpoint of a base address: trailing "/" dropped, then "/api.php".
  static QString endpointOf(const QUrl& base);

 private:
  static Task<std::optional<QUrl>> endpoint(std::shared_ptr<Preferences> preferences);

  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<Preferences> preferences_;
};

extern const Provider<std::shared_ptr<ItemImageRemoteApi>> itemImageRemoteApiProvider;

}  // namespace morvado
