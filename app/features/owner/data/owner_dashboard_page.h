// The owner dashboard on the maker's web site: its base address is the build
// setting unless the preference `website_base_url` names another.
#pragma once

#include "core/services/service_address.h"
#include "core/utils/build_settings.h"

namespace morvado {

inline const ServiceAddress kWebsiteAddress{"website_base_url", build::kWebsiteUrl};

// Empty when no web site address is set. Preferences loaded.
inline std::optional<QUrl> ownerDashboardPage(const Preferences& preferences) {
  std::optional<QUrl> site = kWebsiteAddress.resolve(preferences);
  if (site) site->setPath(site->path() + QStringLiteral("/dashboard"));
  return site;
}

}  // namespace morvado
