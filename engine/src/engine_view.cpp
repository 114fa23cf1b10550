/*
 * Shows the app's root widget and turns frame requests into single renders. requestFrame() marks a
 * frame as wanted and queues renderFrame(), which draws on screen or into an image and then
 * reports through the callback. A request made before there is content stays marked, and
 * setContent() queues the render again.
 */
#include "engine_view.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>

namespace vitrail {

EngineView::EngineView(std::function<void()> onFrameRendered) : onFrameRendered_(std::move(onFrameRendered)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setContent(QWidget* content) {
  // Without this check, setting the same widget again would delete it and then use it.
  if (content_ == content) return;
  delete content_.data();
  content_ = content;
  if (content != nullptr) {
    content->setParent(this);
    layout()->addWidget(content);
    setFocusProxy(content);
  }
  requestFrame();
}

void EngineView::requestFrame() {
  frameWanted_ = true;
  // Requests made before the queued render runs share it: three calls in one turn give one frame.
  if (frameScheduled_) return;
  frameScheduled_ = true;
  QTimer::singleShot(0, this, &EngineView::renderFrame);
}

void EngineView::renderFrame() {
  // Cleared before drawing, so a request made while painting queues another frame.
  frameScheduled_ = false;
  // Until the app has shown something there is no frame to render.
  if (!frameWanted_ || content_ == nullptr) return;
  frameWanted_ = false;
  if (isVisible()) {
    // Unlike update(), repaint() paints before it returns, so the report below comes after the
    // drawing.
    repaint();
  } else {
    layout()->activate();
    // A hidden view of 800 by 600 at ratio 1.5 needs an image of 1200 by 900 pixels; setting the
    // ratio on the image lets painting keep logical coordinates.
    QImage frame(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(devicePixelRatioF());
    render(&frame);
  }
  onFrameRendered_();
}

void EngineView::reloadFonts() {
  // Widgets drop their cached font metrics and lay themselves out anew.
  QEvent change(QEvent::ApplicationFontChange);
  QApplication::sendEvent(this, &change);
  for (QWidget* widget : findChildren<QWidget*>()) QApplication::sendEvent(widget, &change);
  requestFrame();
}

}  // namespace vitrail
