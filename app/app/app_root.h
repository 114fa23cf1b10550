// The root of the app inside the engine's view: owns the run's one state
// container, starts the cloud core and analytics, keeps every label's text
// plain (PlainTextLabels), and shows the bootstrap.
#pragma once

#include "app/app_bootstrap.h"
#include "core/providers/provider_container.h"
#include "core/services/platform_messenger.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace morvado {

class AppRoot : public QWidget {
  Q_OBJECT

 public:
  // `messenger` reaches the native plugins through the engine.
  explicit AppRoot(std::shared_ptr<PlatformMessenger> messenger, QWidget* parent = nullptr);
  // Tests and tools: a container with their own folders, clock or messenger.
  explicit AppRoot(std::vector<ProviderOverride> overrides, QWidget* parent = nullptr);
  ~AppRoot() override;

  ProviderContainer& container() { return *container_; }
  AppBootstrap* bootstrap() const { return bootstrap_; }

 private:
  std::unique_ptr<ProviderContainer> container_;
  AppBootstrap* bootstrap_;
};

}  // namespace morvado
