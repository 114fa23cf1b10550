// Completer<T>: turns a callback into something a Task can await. Complete it
// from any thread; the awaiting coroutine continues on the UI event loop
// (at once when completed on the UI thread, at the loop's next turn otherwise).
//
//   Completer<QByteArray> done;
//   connect(reply, &QNetworkReply::finished, [done, reply]() mutable { done.complete(reply->readAll()); });
//   QByteArray body = co_await done.task();
//
// Copies share one result; the first completion wins, later ones are ignored.
// Several tasks may await one completer; each gets the result (a copy of it).
#pragma once

#include "core/utils/suspension_check.h"
#include "core/utils/task.h"
#include "core/utils/ui_thread.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace morvado {

namespace detail {

template <class T>
struct CompleterValue {
  std::optional<T> value;
  // Move-only results can be awaited once.
  T get() {
    if constexpr (std::is_copy_constructible_v<T>) {
      return *value;
    } else {
      return std::move(*value);
    }
  }
};

template <>
struct CompleterValue<void> {
  void get() {}
};

template <class T>
struct CompleterState : CompleterValue<T> {
  std::mutex mutex;
  bool done = false;
  std::exception_ptr error;
  std::vector<std::coroutine_handle<>> waiters;

  // Called with the mutex held after the result is stored.
  void wake(std::unique_lock<std::mutex>& lock) {
    auto next = std::exchange(waiters, {});
    lock.unlock();
    const bool resumeHere = onUiThread();
    SuspensionRule::Lifted lifted;  // the woken run on their own, not inside the completer's caller
    for (auto waiter : next) {
      if (resumeHere) {
        waiter.resume();
      } else {
        postToUi([waiter] { waiter.resume(); });
      }
    }
  }
};

}  // namespace detail

template <class T = void>
class Completer {
 public:
  template <class U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) const {
    std::unique_lock lock(state_->mutex);
    if (state_->done) return;
    state_->value.emplace(std::move(value));
    state_->done = true;
    state_->wake(lock);
  }

  template <class U = T>
    requires std::is_void_v<U>
  void complete() const {
    std::unique_lock lock(state_->mutex);
    if (state_->done) return;
    state_->done = true;
    state_->wake(lock);
  }

  void fail(std::exception_ptr error) const {
    std::unique_lock lock(state_->mutex);
    if (state_->done) return;
    state_->error = std::move(error);
    state_->done = true;
    state_->wake(lock);
  }

  bool isCompleted() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }

  // Awaits the result.
  Task<T> task() const { return awaitState(state_); }

 private:
  using State = detail::CompleterState<T>;

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const {
      SuspensionRule::checkAwait();  // also when the result is there already: the wait was not allowed
      std::lock_guard lock(state->mutex);
      return state->done;
    }
    bool await_suspend(std::coroutine_handle<> awaiting) const {
      std::lock_guard lock(state->mutex);
      if (state->done) return false;
      state->waiters.push_back(awaiting);
      return true;
    }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      return state->get();
    }
  };

  // The awaiter is a named local: g++ 12 mishandles awaiter temporaries that own resources.
  static Task<T> awaitState(std::shared_ptr<State> state) {
    Awaiter awaiter{std::move(state)};
    if constexpr (std::is_void_v<T>) {
      co_await awaiter;
    } else {
      T result = co_await awaiter;
      co_return result;
    }
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace morvado
