// Screens and their sizes, scale and refresh rate.
#include "screen_info/screen_info_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Needs a non-null screen, since it reads through the pointer at once. Position and size are in
// Qt's device-independent pixels: a screen 3840 pixels wide with a ratio of 2 gives width 1920, so
// physical sizes need devicePixelRatio as well.
vitrail::EncodableValue describe(const QScreen* screen) {
  const QRect geometry = screen->geometry();
  return vitrail::EncodableMap{
      {"name", screen->name().toStdString()},
      {"x", geometry.x()},
      {"y", geometry.y()},
      {"width", geometry.width()},
      {"height", geometry.height()},
      {"devicePixelRatio", static_cast<double>(screen->devicePixelRatio())},
      {"refreshRate", static_cast<double>(screen->refreshRate())},
      {"primary", screen == QGuiApplication::primaryScreen()},
  };
}

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "screens") {
    vitrail::EncodableList screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(describe(screen));
    result->success(screens);
  } else if (call.method == "primaryScreen") {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Qt has no primary screen when none is connected. The check keeps describe() from reading
    // through a null pointer, and the app gets null as a normal answer, not an error.
    result->success(primary != nullptr ? describe(primary) : vitrail::EncodableValue());
  } else {
    result->notImplemented();
  }
}

}  // namespace

void ScreenInfoPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/screen_info", &answer);
}
