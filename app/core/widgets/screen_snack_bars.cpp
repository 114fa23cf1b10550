/*
 * Queues messages for one screen and shows them in turn as child widgets laid over it. show()
 * appends and starts the queue when no bar is up; next() dismisses the current bar and brings in
 * the following one, called by the timer or by the bar's close request. The object is a named
 * direct child of its screen, which is how of() finds it while climbing the parents.
 */
#include "core/widgets/screen_snack_bars.h"

#include <QEvent>
#include <QWidget>

namespace morvado {

namespace {

const char kObjectName[] = "screenSnackBars";

ScreenSnackBars* barsOn(QWidget* widget) {
  return widget->findChild<ScreenSnackBars*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

}  // namespace

ScreenSnackBars* ScreenSnackBars::install(QWidget* screen, std::shared_ptr<Clock> clock) {
  // A repeated install returns the existing bars and leaves their clock as it was.
  if (ScreenSnackBars* bars = barsOn(screen)) return bars;
  return new ScreenSnackBars(screen, std::move(clock));
}

ScreenSnackBars* ScreenSnackBars::of(QWidget* widget, std::shared_ptr<Clock> clock) {
  for (QWidget* on = widget; on != nullptr; on = on->parentWidget()) {
    if (ScreenSnackBars* bars = barsOn(on)) return bars;
  }
  return install(widget->window(), std::move(clock));
}

ScreenSnackBars::ScreenSnackBars(QWidget* screen, std::shared_ptr<Clock> clock)
    : QObject(screen), screen_(screen), clock_(std::move(clock)) {
  setObjectName(QString::fromLatin1(kObjectName));
  screen_->installEventFilter(this);
}

void ScreenSnackBars::show(const QString& message, const QColor& background, std::chrono::milliseconds duration,
                           std::vector<SnackBarAction> actions) {
  waiting_.push_back({message, background, duration, std::move(actions)});
  if (!current_) next();
}

void ScreenSnackBars::next() {
  // Cancelled first, so the timer of a bar closed early cannot cut the next one short.
  shownFor_.cancel();
  if (current_) current_->dismiss();
  current_ = nullptr;
  if (waiting_.empty()) return;
  Message message = std::move(waiting_.front());
  waiting_.pop_front();
  current_ = new SnackBar(message.text, message.background, screen_);
  for (SnackBarAction& action : message.actions) current_->addAction(action.label, std::move(action.onPressed));
  // Queued: a bar that closes from its own button is deleted only after the click is done.
  SnackBar* shown = current_;
  connect(
      shown, &SnackBar::closeRequested, this,
      [this, shown] {
        // A queued request can arrive after the timer has already moved on; without this check it
        // would dismiss the bar that followed.
        if (current_ == shown) next();
      },
      Qt::QueuedConnection);
  current_->placeAtBottom();
  current_->show();
  current_->raise();
  if (message.duration > std::chrono::milliseconds::zero()) {
    shownFor_ = clock_->singleShot(message.duration, [this] { next(); });
  }
}

bool ScreenSnackBars::eventFilter(QObject* watched, QEvent* event) {
  if (watched == screen_ && event->type() == QEvent::Resize && current_) current_->placeAtBottom();
  return QObject::eventFilter(watched, event);
}

}  // namespace morvado
