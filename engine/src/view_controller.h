// A view controller: the engine it took over, the view and the app library
// whose entry fills the view.
#pragma once

#include "engine.h"
#include "engine_view.h"

#include <QLibrary>
#include <QPointer>

#include <memory>

namespace vitrail {

class ViewController {
 public:
  // Null when the app library or its entry cannot be found; the reason goes to the error stream.
  static std::unique_ptr<ViewController> create(int width, int height, std::unique_ptr<Engine> engine);
  ~ViewController();

  Engine& engine() { return *engine_; }
  EngineView* view() const { return view_; }

 private:
  explicit ViewController(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
  void runApp(VitrailAppEntry entry);

  std::unique_ptr<Engine> engine_;
  QLibrary appLibrary_;
  // The host's window becomes the view's parent; it may also be the one that deletes it.
  QPointer<EngineView> view_;
};

}  // namespace vitrail
