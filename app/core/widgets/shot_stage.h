// ShotStage: puts one registered shot on screen the way build/tools/shot draws
// it, so the tool and the tests that look at every shot see the same widget:
// a container on the given app folder with the theme and language stored
// first, the widget shown at the size asked for, its settle task awaited and
// the setting holders given time to load.
//
//   ShotStage stage(folder.path(), {.size = {700, 700}, .language = AppLanguage::ta});
//   stage.show(ShotRegistry::find("stock-adjust"));   // throws ShotNotDrawn with the reason
//   const QImage picture = stage.widget()->grab().toImage();
#pragma once

#include "core/l10n/app_language.h"
#include "core/providers/provider_container.h"
#include "core/widgets/shot_registry.h"

#include <QSize>
#include <QString>

#include <memory>
#include <stdexcept>

class QWidget;

namespace morvado {

struct ShotLook {
  QSize size{1200, 700};  // the register's window
  bool dark = false;
  AppLanguage language = AppLanguage::en;
  ShotOptions options{};
};

// A shot that could not be put on screen; what() says why.
class ShotNotDrawn : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ShotStage {
 public:
  // `appFolder` must exist and stay for the stage's life.
  ShotStage(const QString& appFolder, const ShotLook& look);
  ~ShotStage();
  ShotStage(const ShotStage&) = delete;
  ShotStage& operator=(const ShotStage&) = delete;

  // Builds, shows and settles the shot; the widget stays until the stage goes.
  void show(const ShotRegistry::Factory& factory);
  QWidget* widget() const { return widget_.get(); }
  ProviderContainer& container() { return *container_; }

 private:
  ShotLook look_;
  std::unique_ptr<ProviderContainer> container_;
  std::unique_ptr<QWidget> widget_;
};

}  // namespace morvado
