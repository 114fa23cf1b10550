#include "running_engine.h"

#include "plugin_registrant.h"
#include "vitrail/vitrail_app.h"

#include <QLibrary>

#include <stdexcept>
#include <string>

namespace morvado::testing {

RunningEngine::RunningEngine(bool registerPlugins) {
  const std::wstring appLibrary = QString(PROBE_APP_PATH).toStdWString();
  VitrailDesktopEngineProperties properties{};
  properties.app_library_path = appLibrary.c_str();
  engine_ = VitrailDesktopEngineCreate(&properties);
  controller_ = VitrailDesktopViewControllerCreate(800, 600, engine_);
  if (controller_ == nullptr) throw std::runtime_error("The probe app did not start.");
  using LastHost = const VitrailAppHost* (*)();
  auto lastHost = reinterpret_cast<LastHost>(QLibrary::resolve(PROBE_APP_PATH, "probe_last_host"));
  const VitrailAppHost* host = lastHost != nullptr ? lastHost() : nullptr;
  if (host == nullptr) throw std::runtime_error("The probe app gave no host.");
  messenger_ = std::make_shared<PlatformMessenger>(*host);
  if (registerPlugins) RegisterPlugins(engine_);
}

RunningEngine::~RunningEngine() {
  messenger_.reset();
  VitrailDesktopViewControllerDestroy(controller_);
}

}  // namespace morvado::testing
