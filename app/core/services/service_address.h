// Where an outside service lives: its base address comes from a build setting
// unless the preference `preferenceKey` holds one (a test server, a staging
// service). Each service declares one:
//
//   inline const ServiceAddress kAnalyticsAddress{"analytics_base_url", build::kAnalyticsBaseUrl};
//   std::optional<QUrl> base = kAnalyticsAddress.resolve(*preferences);   // preferences loaded
//
// Empty when neither is set or the text is not an http(s) address.
#pragma once

#include "core/utils/preferences.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace morvado {

struct ServiceAddress {
  const char* preferenceKey;
  const char* buildSetting;

  std::optional<QUrl> resolve(const Preferences& preferences) const;
};

}  // namespace morvado
