// The host program: builds the engine project from the data folder beside the
// program, starts the engine with the command-line arguments and shows its view.
#include "vitrail/vitrail_desktop.h"

#include <QWidget>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  std::vector<const char*> arguments(argv + 1, argv + argc);
  const VitrailDesktopEngineProperties project{"data/vitrail_assets", "data/icudtl.dat", "data/app.so", "",
                                               static_cast<int>(arguments.size()), arguments.data()};
  VitrailDesktopViewControllerRef controller =
      VitrailDesktopViewControllerCreate(1200, 700, VitrailDesktopEngineCreate(&project));
  if (controller == nullptr) {
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
  }
  auto* window = static_cast<QWidget*>(VitrailDesktopViewGetHWND(VitrailDesktopViewControllerGetView(controller)));
  window->setWindowTitle(QStringLiteral("Morvado"));
  window->setGeometry(10, 10, 1200, 700);
  window->show();
  const int exitCode = VitrailDesktopRunEventLoop();
  VitrailDesktopViewControllerDestroy(controller);
  return exitCode;
}
