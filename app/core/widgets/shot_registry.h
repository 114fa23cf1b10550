// ShotRegistry: the named screens and widgets that build/tools/shot can draw
// to a PNG. A screen registers a factory once, in its own .cpp:
//
//   const ShotRegistration kDashboardShot{"dashboard", [](ProviderContainer& container) -> QWidget* {
//     return new DashboardScreen(container);
//   }};
//
// The tool gives the factory a container on a temporary app folder, with the
// theme and language already chosen, and owns the widget it returns.
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace morvado {

class ShotRegistry {
 public:
  using Factory = std::function<QWidget*(ProviderContainer&)>;

  ShotRegistry() = delete;

  static void add(const QString& name, Factory factory);
  // Empty when no factory has that name.
  static Factory find(const QString& name);
  static QStringList names();
};

struct ShotRegistration {
  ShotRegistration(const char* name, ShotRegistry::Factory factory) {
    ShotRegistry::add(QString::fromUtf8(name), std::move(factory));
  }
};

}  // namespace morvado
