// Opens links (web pages, mail, chat) with the desktop's own application,
// through the URL-launcher plugin.
//
//   auto launcher = container.read(urlLauncherProvider);
//   Task<bool> opening = launcher->openExternal("mailto:" + address);
#pragma once

#include "core/services/platform_messenger.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>

namespace morvado {

class UrlLauncher {
 public:
  explicit UrlLauncher(std::shared_ptr<PlatformMessenger> messenger) : messenger_(std::move(messenger)) {}
  virtual ~UrlLauncher() = default;

  // False when no application can open it, or the link is not valid; never throws.
  virtual Task<bool> openExternal(QString url);

 private:
  std::shared_ptr<PlatformMessenger> messenger_;
};

extern const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider;

}  // namespace morvado
