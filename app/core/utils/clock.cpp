/*
 * Gives the app its time and its timers from Qt, each timer held by a Subscription that stops it.
 * delay() is built on singleShot(), so a fake clock covers it too.
 */
#include "core/utils/clock.h"

#include "core/utils/completer.h"

#include <QPointer>
#include <QTimer>

namespace morvado {

Task<void> Clock::delay(std::chrono::milliseconds duration) {
  Completer<void> elapsed;
  Task<void> elapsing = elapsed.task();
  // Has to stay a local until the wait is over: ending the subscription early would stop the
  // timer, and it would never complete the task.
  Subscription timer = singleShot(duration, [elapsed = std::move(elapsed)] { elapsed.complete(); });
  co_await std::move(elapsing);
}

namespace {

Subscription startQtTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) {
  auto* timer = new QTimer;
  timer->setSingleShot(!repeating);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, std::move(fire));
  timer->start(interval);
  // The timer may be cancelled from inside its own callback, so it goes later.
  return Subscription([timer = QPointer<QTimer>(timer)] {
    // QPointer turns null once the timer is gone, so a late cancel does nothing.
    if (timer) {
      timer->stop();
      timer->deleteLater();
    }
  });
}

}  // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

Subscription SystemClock::singleShot(std::chrono::milliseconds delay, std::function<void()> fire) {
  return startQtTimer(delay, false, std::move(fire));
}

Subscription SystemClock::periodic(std::chrono::milliseconds interval, std::function<void()> fire) {
  return startQtTimer(interval, true, std::move(fire));
}

}  // namespace morvado
