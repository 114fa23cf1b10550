/*
 * Scrolls a page through a ScrollController attached to the view's vertical scroll bar. Wheel
 * events and mouse drags both read the controller's offset and answer with jumpTo, while touch
 * drags are handled by QScroller on the viewport. The controller may be shared with the caller, so
 * the view attaches it on construction and detaches it on destruction.
 */
#include "core/widgets/damped_scroll_view.h"

#include <QScroller>
#include <QScrollerProperties>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvado {

DampedScrollView::DampedScrollView(QWidget* child, double step, std::shared_ptr<ScrollController> controller,
                                   QWidget* parent)
    : QScrollArea(parent),
      step_(step),
      controller_(controller ? std::move(controller) : std::make_shared<ScrollController>()) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(child);
  controller_->attach(verticalScrollBar());

  // A finger drags the page; it stops at the ends instead of bouncing.
  QScroller::grabGesture(viewport(), QScroller::TouchGesture);
  QScrollerProperties properties = QScroller::scroller(viewport())->scrollerProperties();
  properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                             QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  QScroller::scroller(viewport())->setScrollerProperties(properties);
}

// The controller can outlive the view through its other holders, so it must let go of the scroll
// bar, which still exists at this point.
DampedScrollView::~DampedScrollView() { controller_->detach(verticalScrollBar()); }

void DampedScrollView::wheelEvent(QWheelEvent* event) {
  // Qt counts a turn away from the user as positive; the page then moves up.
  int delta = event->angleDelta().y();
  // Some devices report only pixels. Just the sign is used below, so the size of the delta does
  // not matter.
  if (delta == 0) delta = event->pixelDelta().y();
  if (delta == 0 || !controller_->hasClients()) {
    event->ignore();
    return;
  }
  const double direction = delta < 0 ? 1 : -1;
  const double offset = controller_->offset();
  // Ignoring the event at an end lets Qt offer it to the enclosing widget.
  if ((direction > 0 && offset >= controller_->maxScrollExtent()) ||
      (direction < 0 && offset <= controller_->minScrollExtent())) {
    event->ignore();
    return;
  }
  // With a step of 160 and an offset of 400, a turn away from the user asks for 240.
  controller_->jumpTo(offset + direction * step_);
  event->accept();
}

// Presses that nothing inside the page took come here: a drag scrolls.
bool DampedScrollView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) dragStart_ = {mouse->position().y(), controller_->offset()};
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Without a remembered press or with the left button up, the move is no drag and goes on to
      // the base class.
      if (!dragStart_ || !(mouse->buttons() & Qt::LeftButton)) break;
      const auto [startY, startOffset] = *dragStart_;
      // Measured from the press rather than the previous move, so no error builds up. From offset
      // 300, moving the pointer up by 100 gives 300 + 100 * 0.2 = 320.
      const double target = startOffset - (mouse->position().y() - startY) * kDragFactor;
      controller_->jumpTo(std::clamp(target, controller_->minScrollExtent(), controller_->maxScrollExtent()));
      return true;
    }
    case QEvent::MouseButtonRelease:
      // Forgets the start, so the next drag needs a press of its own.
      dragStart_.reset();
      break;
    default:
      break;
  }
  return QScrollArea::viewportEvent(event);
}

}  // namespace morvado
