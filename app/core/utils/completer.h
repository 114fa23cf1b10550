// Completer<T>: turns a callback into something a Task can await. Complete it
// from any thread; the awaiting coroutine continues on the UI event loop
// (at once when completed on the UI thread, at the loop's next turn otherwise,
// also when the other thread was done before the await).
//
//   Completer<QByteArray> done;
//   Task<QByteArray> body = done.task();
//   connect(reply, &QNetworkReply::finished, [done, reply] { done.complete(reply->readAll()); });
//   QByteArray bytes = co_await std::move(body);
//
// Copies share one result; the first completion wins, later ones are ignored.
// When every copy is gone uncompleted the promise is broken: the awaiters
// resume with BrokenPromise. So hand the copies to whatever completes and keep
// none in the awaiting coroutine (its own copy would keep the promise alive).
// Several tasks may await one completer; each gets a copy of the value except
// the last, which takes it: the one after which no other task is waiting and
// no copy of the completer is left to ask for one.
#pragma once

#include "core/utils/suspension_check.h"
#include "core/utils/task.h"
#include "core/utils/ui_thread.h"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace morvado {

// What the awaiters of a completer get when all its copies went uncompleted.
class BrokenPromise : public std::runtime_error {
 public:
  BrokenPromise() : std::runtime_error("Broken promise: the completer went away without a result") {}
};

namespace detail {

template <class T>
struct CompleterValue {
  std::optional<T> value;
  bool taken = false;

  T take(bool last) {
    if (taken) throw std::logic_error("The result was already taken by another awaiter");
    if constexpr (std::is_copy_constructible_v<T>) {
      if (!last) return *value;
    }
    taken = true;
    return std::move(*value);
  }
};

template <>
struct CompleterValue<void> {
  void take(bool) {}
};

template <class T>
struct CompleterState : CompleterValue<T> {
  std::mutex mutex;
  bool done = false;
  bool completedOnUi = false;
  // No copy of the completer is left, so no new task can be asked for.
  bool abandoned = false;
  // Tasks handed out that have not taken the result yet.
  int pendingTasks = 0;
  std::exception_ptr error;
  std::vector<Suspended> waiters;

  // Called with the mutex held once the outcome is stored.
  void wake(std::unique_lock<std::mutex>& lock, bool resumeHere) {
    completedOnUi = onUiThread();
    auto next = std::exchange(waiters, {});
    lock.unlock();
    SuspensionRule::Lifted lifted;  // the woken run on their own, not inside the completer's caller
    for (const Suspended& waiter : next) {
      if (resumeHere) {
        waiter.frame.resume();
      } else {
        resumeOnUiLater(waiter);
      }
    }
  }
};

// Shared by the copies of one completer; the last copy to go breaks an unkept promise.
template <class T>
struct CompleterProducer {
  std::shared_ptr<CompleterState<T>> state = std::make_shared<CompleterState<T>>();

  CompleterProducer() = default;
  CompleterProducer(const CompleterProducer&) = delete;
  CompleterProducer& operator=(const CompleterProducer&) = delete;
  ~CompleterProducer() {
    std::unique_lock lock(state->mutex);
    state->abandoned = true;
    if (state->done) return;
    state->error = std::make_exception_ptr(BrokenPromise());
    state->done = true;
    // Never from inside a destructor: the awaiters go on at the loop's next turn.
    state->wake(lock, false);
  }
};

// One task's hold on the result, from the moment the task is asked for until
// it takes the result or is dropped. It is what that task awaits.
template <class T>
class CompleterClaim {
 public:
  using State = CompleterState<T>;

  explicit CompleterClaim(std::shared_ptr<State> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    ++state_->pendingTasks;
  }
  CompleterClaim(CompleterClaim&& other) noexcept
      : state_(std::move(other.state_)), waiting_(std::exchange(other.waiting_, {})) {}
  CompleterClaim(const CompleterClaim&) = delete;
  CompleterClaim& operator=(const CompleterClaim&) = delete;
  ~CompleterClaim() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    --state_->pendingTasks;
    // A frame destroyed while it waits must never be resumed.
    if (waiting_) {
      auto& waiters = state_->waiters;
      waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                   [this](const Suspended& waiter) { return waiter.frame == waiting_; }),
                    waiters.end());
    }
  }

  bool await_ready() const {
    SuspensionRule::checkAwait();  // also when the result is there already: the wait was not allowed
    std::lock_guard lock(state_->mutex);
    return state_->done && state_->completedOnUi;
  }
  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    std::unique_lock lock(state_->mutex);
    if (state_->done) {
      if (state_->completedOnUi) return false;
      // Another thread's result waits for the loop's next turn also when it was quicker than this await: whether the
      // code after the await runs inside its caller (a spawn, a click) never depends on how fast that thread was.
      lock.unlock();
      resumeOnUiLater({awaiting, chainRootOf(awaiting)});
      return true;
    }
    state_->waiters.push_back({awaiting, chainRootOf(awaiting)});
    waiting_ = awaiting;
    return true;
  }
  T await_resume() {
    const std::shared_ptr<State> state = std::move(state_);
    waiting_ = {};
    std::unique_lock lock(state->mutex);
    --state->pendingTasks;
    if (state->error) std::rethrow_exception(state->error);
    return state->take(state->pendingTasks == 0 && state->abandoned);
  }

 private:
  std::shared_ptr<State> state_;
  std::coroutine_handle<> waiting_;
};

}  // namespace detail

template <class T = void>
class Completer {
 public:
  template <class U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) const& {
    State& state = *producer_->state;
    std::unique_lock lock(state.mutex);
    if (state.done) return;
    state.value.emplace(std::move(value));
    state.done = true;
    state.wake(lock, onUiThread());
  }

  // As complete(), and this copy is let go of: when it was the last copy, the
  // last awaiter takes the value instead of a copy of it.
  template <class U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) && {
    const std::shared_ptr<Producer> producer = std::move(producer_);
    State& state = *producer->state;
    std::unique_lock lock(state.mutex);
    if (state.done) return;
    state.value.emplace(std::move(value));
    state.done = true;
    // Only this call holds the last copy now: nobody can ask for another task.
    if (producer.use_count() == 1) state.abandoned = true;
    state.wake(lock, onUiThread());
  }

  template <class U = T>
    requires std::is_void_v<U>
  void complete() const {
    State& state = *producer_->state;
    std::unique_lock lock(state.mutex);
    if (state.done) return;
    state.done = true;
    state.wake(lock, onUiThread());
  }

  void fail(std::exception_ptr error) const {
    State& state = *producer_->state;
    std::unique_lock lock(state.mutex);
    if (state.done) return;
    state.error = std::move(error);
    state.done = true;
    state.wake(lock, onUiThread());
  }

  bool isCompleted() const {
    std::lock_guard lock(producer_->state->mutex);
    return producer_->state->done;
  }

  // Awaits the result.
  Task<T> task() const { return awaitResult(detail::CompleterClaim<T>(producer_->state)); }

 private:
  using State = detail::CompleterState<T>;
  using Producer = detail::CompleterProducer<T>;

  static Task<T> awaitResult(detail::CompleterClaim<T> claim) { co_return co_await claim; }

  std::shared_ptr<Producer> producer_ = std::make_shared<Producer>();
};

}  // namespace morvado
