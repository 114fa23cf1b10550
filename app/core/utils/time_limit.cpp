/*
 * Races a task against a timer through one shared Completer: whichever ends first decides the
 * answer.
 */
#include "core/utils/time_limit.h"

#include "core/logging/app_log.h"
#include "core/utils/completer.h"

namespace morvado {

namespace {

Task<void> settle(Task<void> task, Completer<bool> finished) {
  try {
    co_await std::move(task);
    finished.complete(true);
  } catch (...) {
    if (finished.isCompleted()) {
      AppLog::w(QStringLiteral("A task failed after its time limit"), std::current_exception());
    } else {
      finished.fail(std::current_exception());
    }
  }
}

}  // namespace

Task<bool> completesWithin(Task<void> task, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit) {
  Completer<bool> finished;
  Task<bool> outcome = finished.task();
  // The timer takes its copy of `finished` before the next line moves it away. It lives in this
  // coroutine's frame, so returning cancels it.
  Subscription timer = clock->singleShot(limit, [finished] { finished.complete(false); });
  spawn(settle(std::move(task), std::move(finished)));
  co_return co_await std::move(outcome);
}

}  // namespace morvado
