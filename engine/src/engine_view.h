// The engine's view: the widget that shows the app's root widget. It renders a
// frame when one is requested and the app has content; while the view is not
// on screen the frame is rendered off screen, so the host can wait for the
// first frame before it shows its window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vitrail {

class EngineView : public QWidget {
  Q_OBJECT

 public:
  explicit EngineView(std::function<void()> onFrameRendered);

  // The app's root widget; the view owns it and lets a previous one go.
  void setContent(QWidget* content);
  void requestFrame();
  void reloadFonts();

 private:
  void renderFrame();

  std::function<void()> onFrameRendered_;
  QPointer<QWidget> content_;
  bool frameScheduled_ = false;
  bool frameWanted_ = false;
};

}  // namespace vitrail
