// The root of the app inside the engine's view: owns the run's one state container.
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/platform_messenger.h"

#include <QWidget>

#include <memory>

namespace morvado {

class AppRoot : public QWidget {
  Q_OBJECT

 public:
  // `messenger` reaches the native plugins through the engine.
  explicit AppRoot(std::shared_ptr<PlatformMessenger> messenger, QWidget* parent = nullptr);
  ~AppRoot() override;

  ProviderContainer& container() { return *container_; }

 private:
  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace morvado
