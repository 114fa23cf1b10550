// The engine layer on Qt: owns the application object, loads the app library
// and runs its entry inside a view widget.
#include "vitrail/vitrail_app.h"
#include "vitrail/vitrail_desktop.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Copies of the host's properties, so the host may free its own strings after
// VitrailDesktopEngineCreate returns.
struct VitrailDesktopEngine {
  std::string appLibraryPath;
  std::string entryPoint;
  std::vector<std::string> arguments;
};

struct VitrailDesktopView {
  // Borrowed from the controller's viewWidget, which must outlive any use of this handle.
  QWidget* widget = nullptr;
};

// Owns all that one view needs. Members are destroyed in reverse order, so on an early return the
// widget goes before the library and the engine settings.
struct VitrailDesktopViewController {
  std::unique_ptr<VitrailDesktopEngine> engine;
  std::unique_ptr<QLibrary> appLibrary;
  std::unique_ptr<QWidget> viewWidget;
  VitrailDesktopView view;
};

namespace {

std::unique_ptr<QApplication> ownedApplication;
// QApplication keeps a reference to argc and the argv pointers for its whole life, so these have
// static storage rather than living in ensureApplication.
int applicationArgc = 1;
char applicationName[] = "morvado";
char* applicationArgv[] = {applicationName, nullptr};

// An application that the host made itself is used as it is and stays out of ownedApplication, so
// the engine does not delete it.
void ensureApplication() {
  if (QCoreApplication::instance() == nullptr) {
    ownedApplication = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  }
}

// applicationDirPath needs the application object, which VitrailDesktopEngineCreate has ensured by
// the time a controller resolves its path.
QString resolveBesideProgram(const std::string& path) {
  const QString text = QString::fromStdString(path);
  if (QDir::isAbsolutePath(text)) return text;
  return QDir(QCoreApplication::applicationDirPath()).filePath(text);
}

// The app calls this through VitrailAppHost with the view as context. The view needs its layout by
// then, and as the parent it deletes the content with itself.
void setRootWidget(void* context, void* widget) {
  auto* view = static_cast<QWidget*>(context);
  auto* content = static_cast<QWidget*>(widget);
  content->setParent(view);
  view->layout()->addWidget(content);
}

}  // namespace

extern "C" {

VitrailDesktopEngineRef VitrailDesktopEngineCreate(const VitrailDesktopEngineProperties* properties) {
  if (properties == nullptr || properties->app_library_path == nullptr) return nullptr;
  ensureApplication();
  auto engine = std::make_unique<VitrailDesktopEngine>();
  engine->appLibraryPath = properties->app_library_path;
  engine->entryPoint = properties->entry_point != nullptr ? properties->entry_point : "";
  for (int i = 0; i < properties->entry_point_argc; ++i) {
    engine->arguments.emplace_back(properties->entry_point_argv[i]);
  }
  return engine.release();
}

VitrailDesktopViewControllerRef VitrailDesktopViewControllerCreate(int width, int height,
                                                                   VitrailDesktopEngineRef engine) {
  auto controller = std::make_unique<VitrailDesktopViewController>();
  // Ownership is taken before any check, so each failure return below also frees the engine.
  controller->engine.reset(engine);
  if (engine == nullptr) return nullptr;

  controller->appLibrary = std::make_unique<QLibrary>(resolveBesideProgram(engine->appLibraryPath));
  const std::string entryName = engine->entryPoint.empty() ? VITRAIL_DEFAULT_ENTRY_POINT : engine->entryPoint;
  // resolve loads the library when needed and gives null both when loading fails and when the
  // symbol is missing; errorString tells which.
  auto entry = reinterpret_cast<VitrailAppEntry>(controller->appLibrary->resolve(entryName.c_str()));
  if (entry == nullptr) {
    std::fprintf(stderr, "%s\n", qPrintable(controller->appLibrary->errorString()));
    return nullptr;
  }

  controller->viewWidget = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(controller->viewWidget.get());
  layout->setContentsMargins(0, 0, 0, 0);
  controller->viewWidget->resize(width, height);
  controller->view.widget = controller->viewWidget.get();

  // These pointers lead into engine->arguments, and the array and host are locals: they serve the
  // entry call only.
  std::vector<const char*> argv;
  for (const auto& argument : engine->arguments) argv.push_back(argument.c_str());
  const VitrailAppHost host{sizeof(VitrailAppHost), static_cast<int>(argv.size()), argv.data(),
                            controller->viewWidget.get(), &setRootWidget};
  // The widget, its layout and its size are ready by now, so the entry may set its root widget at
  // once.
  entry(&host);
  return controller.release();
}

VitrailDesktopViewRef VitrailDesktopViewControllerGetView(VitrailDesktopViewControllerRef controller) {
  return controller != nullptr ? &controller->view : nullptr;
}

// Widgets must not outlive the QApplication, so the view and its content go first and the
// application last. With a host's own application the final reset does nothing.
void VitrailDesktopViewControllerDestroy(VitrailDesktopViewControllerRef controller) {
  if (controller == nullptr) return;
  controller->viewWidget.reset();
  delete controller;
  ownedApplication.reset();
}

void* VitrailDesktopViewGetHWND(VitrailDesktopViewRef view) { return view != nullptr ? view->widget : nullptr; }

// Runs until the application quits and returns its exit code. An application object must exist
// first.
int VitrailDesktopRunEventLoop(void) { return QCoreApplication::exec(); }

}  // extern "C"
