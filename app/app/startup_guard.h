// The guard around the app's start: a throw while the root app is made is
// logged as "Fatal startup crash", and the start-up error screen becomes the
// whole app in its place.
//
//   host->set_root_widget(host->context, rootOrStartupError([&] { return new AppRoot(messenger); }));
#pragma once

#include <QWidget>

#include <functional>

namespace morvado {

// What `buildRoot` made, or the start-up error screen with the error it threw.
QWidget* rootOrStartupError(const std::function<QWidget*()>& buildRoot);

}  // namespace morvado
