/*
 * Tells a tap from a hold: a press starts a timer on the given clock, and the release drops it.
 * `held_` carries the outcome to the `clicked` handler, which Qt calls from inside the base
 * class's release handling.
 */
#include "features/waiter/presentation/waiter_hold_button.h"

#include <QMouseEvent>
#include <QPointer>

namespace morvado {

WaiterHoldButton::WaiterHoldButton(std::shared_ptr<Clock> clock, std::function<void()> onTap,
                                   std::function<void()> onHold, QWidget* parent)
    : QPushButton(parent), clock_(std::move(clock)), onTap_(std::move(onTap)), onHold_(std::move(onHold)) {
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [this] {
    if (!held_) onTap_();
  });
}

void WaiterHoldButton::mousePressEvent(QMouseEvent* event) {
  held_ = false;
  QPushButton::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  hold_ = clock_->singleShot(kHoldTime, [self = QPointer(this)] {
    // A finger that has slid off leaves the button no longer down, so the hold does not fire.
    if (!self || !self->isDown()) return;
    self->held_ = true;
    self->onHold_();
  });
}

void WaiterHoldButton::mouseReleaseEvent(QMouseEvent* event) {
  hold_ = {};
  QPushButton::mouseReleaseEvent(event);
}

}  // namespace morvado
