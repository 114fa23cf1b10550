// ShotRegistry: the named screens and widgets that build/tools/shot can draw
// to a PNG. A screen registers a factory once, in its own .cpp:
//
//   const ShotRegistration kDashboardShot{"dashboard", [](ProviderContainer& container) -> QWidget* {
//     return new DashboardScreen(container);
//   }};
//
// A screen drawn with sample rows names what writes them:
//
//   const ShotRegistration kSuppliersShot{"suppliers", [](ProviderContainer& c) -> QWidget* {
//     return new SuppliersScreen(c);
//   }, addSampleSuppliers};
//
// A screen that needs more than being shown (a step of the welcome tour)
// takes the tool's options and returns what to await before it is drawn:
//
//   const ShotRegistration kTourShot{"tour-overlay", [](ProviderContainer& c, const ShotOptions& o) {
//     auto* app = new PosApp(c);
//     return ShotSubject{app, [app = QPointer(app), step = o.step] { return walkTourTo(app, step); }};
//   }};
//
// The tool gives the factory a container on a temporary app folder, with the
// theme and language already chosen, and owns the widget it returns.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace morvado {

// What the tool's command line asks of a screen beyond its name.
struct ShotOptions {
  int step = 1;  // for screens shown in steps, counted from 1
};

struct ShotSubject {
  QWidget* widget = nullptr;
  // Awaited once the widget is shown, before it is drawn; its error's text
  // says why the picture cannot be made. Empty: nothing to wait for.
  std::function<Task<void>()> settle;
};

class ShotRegistry {
 public:
  using Factory = std::function<ShotSubject(ProviderContainer&, const ShotOptions&)>;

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
  // A widget that is ready as soon as it is shown.
  ShotRegistration(const char* name, std::function<QWidget*(ProviderContainer&)> make)
      : ShotRegistration(name, [make = std::move(make)](ProviderContainer& container, const ShotOptions&) {
          return ShotSubject{make(container), {}};
        }) {}
  // A widget drawn once `fill` has written its sample rows through the container.
  ShotRegistration(const char* name, std::function<QWidget*(ProviderContainer&)> make,
                   std::function<Task<void>(ProviderContainer*)> fill)
      : ShotRegistration(name, [make = std::move(make), fill = std::move(fill)](ProviderContainer& container,
                                                                                const ShotOptions&) {
          return ShotSubject{make(container), [fill, on = &container] { return fill(on); }};
        }) {}
};

}  // namespace morvado
