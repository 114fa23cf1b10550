#include "core/utils/task.h"

#include "core/logging/app_log.h"

namespace morvado {

namespace {

// A coroutine that owns itself: it starts at once and frees its frame when done.
struct DetachedCoroutine {
  struct promise_type {
    DetachedCoroutine get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
};

DetachedCoroutine runDetached(Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    AppLog::e(QStringLiteral("Unhandled error in a background task"), std::current_exception());
  }
}

}  // namespace

void spawn(Task<void> task) { runDetached(std::move(task)); }

}  // namespace morvado
