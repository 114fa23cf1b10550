// The public Open Food Facts product database, asked for a scanned barcode
// that is not in the catalogue. Its address is the build setting unless the
// preference `open_food_facts_base_url` names another.
#pragma once

#include "core/services/http_client.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"

#include <optional>

namespace morvado {

inline constexpr ServiceAddress kOpenFoodFactsAddress{"open_food_facts_base_url", build::kOpenFoodFactsBaseUrl};

struct OffProduct {
  QString barcode;  // the trimmed code that was asked for
  QString name;
  QString brand;     // empty when the product names none
  QString quantity;  // the pack size as written, "500 g"; empty when none
  std::optional<QString> imageUrl;

  // Brand and quantity, those that are set, joined by " · ".
  QString displaySubtitle() const;

  bool operator==(const OffProduct&) const = default;
};

class OpenFoodFactsApi {
 public:
  OpenFoodFactsApi(std::shared_ptr<HttpClient> http, std::shared_ptr<Preferences> preferences)
      : http_(std::move(http)), preferences_(std::move(preferences)) {}

  // None for an empty code, any answer without a usable product, and every failure (logged).
  // Sends the build's User-Agent; the whole answer must come within 12 s and weigh at most
  // kMaxJsonAnswerBytes. It is read off the UI thread; its texts lose control characters and are
  // cut to an item name's 100 characters.
  Task<std::optional<OffProduct>> fetchByBarcode(QString code);

 private:
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<Preferences> preferences_;
};

extern const Provider<std::shared_ptr<OpenFoodFactsApi>> openFoodFactsApiProvider;

}  // namespace morvado
