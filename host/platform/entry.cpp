// The process entry on Linux: opens the desktop session (the application
// object every window lives in), then runs the host's wWinMain.
#include "command_line_source.h"
#include "message_loop.h"
#include "win32_platform.h"

#include <QApplication>
#include <QThreadPool>

#include <memory>

int main(int argc, char** argv) {
  setCommandLineFromArguments(argc, argv);
  // Qt may take its own options out of argv; the host reads the command line kept above.
  int qtArgc = argc;
  auto application = std::make_unique<QApplication>(qtArgc, argv);
  // Windows end through their window procedure, not when Qt sees the last one close.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  const int hostResult = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Background jobs may still use the application (its fonts) or finish a
  // database's queue: they end before it goes.
  QThreadPool::globalInstance()->waitForDone();
  application.reset();
  // An exit that the app asked Qt for keeps its code; a non-zero one is never turned into 0.
  const std::optional<int> requested = applicationExitRequest();
  return requested.has_value() && hostResult == 0 ? *requested : hostResult;
}
