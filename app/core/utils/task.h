// Task<T>: the one way of writing asynchronous code in the app.
//
//   Task<int> countItems(AppDatabase& db) { auto rows = co_await db.select(...); co_return rows.size(); }
//   Task<void> onPay(QPointer<BillingScreen> screen) {
//     auto bill = co_await checkout();
//     if (!screen) co_return;            // the screen went away while we waited
//     screen->showBill(bill);
//   }
//
// Every task is lazy: nothing runs until it is awaited or handed to spawn(),
// and a task dropped unawaited never runs. After any await, the code continues
// on the UI event loop. An exception thrown inside reaches the awaiter.
// Coroutine functions take their parameters by value; never make a capturing
// lambda a coroutine (its captures die before the body runs).
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace morvado {

template <class T = void>
class Task;

namespace detail {

// The frame that owns a chain of awaits (spawn's detached coroutine): destroying
// it destroys the chain. Its number tells it apart from a later frame at the
// same address.
struct ChainRoot {
  std::coroutine_handle<> frame;
  std::uint64_t number = 0;
};

// A promise that knows the root of the chain of awaits it is part of.
template <class Promise>
concept ChainMember = requires(Promise& promise) {
  { promise.chainRoot() } -> std::same_as<ChainRoot>;
};

// The root of the chain `frame` belongs to; empty when the chain has none.
template <class Promise>
ChainRoot chainRootOf(std::coroutine_handle<Promise> frame) noexcept {
  if constexpr (ChainMember<Promise>) {
    return frame.promise().chainRoot();
  } else {
    return {};
  }
}

// A chain of awaits stopped at `frame`, waiting to be resumed.
struct Suspended {
  std::coroutine_handle<> frame;
  ChainRoot root;
};

// Resumes `suspended` at the UI loop's next turn. If that turn never comes for
// it (the event is discarded, there is no loop), the chain is destroyed with
// everything its frames hold instead of being left suspended for ever.
void resumeOnUiLater(Suspended suspended);

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  ChainRoot root;
  std::exception_ptr error;

  ChainRoot chainRoot() const noexcept { return root; }
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) noexcept {
      auto next = finished.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T takeResult() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void takeResult() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;
  using ValueType = T;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting takes the coroutine over: the task is empty afterwards.
  class Awaiter {
   public:
    explicit Awaiter(Handle handle) : handle_(handle) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return !handle_; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> awaiting) noexcept {
      handle_.promise().continuation = awaiting;
      handle_.promise().root = detail::chainRootOf(awaiting);
      return handle_;
    }
    T await_resume() {
      if (!handle_) throw std::logic_error("An empty task was awaited: it was moved from or awaited before");
      return handle_.promise().takeResult();
    }

   private:
    Handle handle_;
  };

  Awaiter operator co_await() && noexcept { return Awaiter(std::exchange(handle_, {})); }

 private:
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }
  Handle handle_;
};

namespace detail {

template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

}  // namespace detail

// Starts a task that nobody awaits. An exception that escapes it is logged, never lost.
void spawn(Task<void> task);
// The spawned tasks that have not ended yet: a tool waits for its own before it exits.
std::size_t spawnedTasksRunning();

template <class T>
void spawn(Task<T> task) {
  spawn([](Task<T> inner) -> Task<void> { co_await std::move(inner); }(std::move(task)));
}

// A task whose value is ready at once.
template <class T>
Task<T> readyTask(T value) {
  co_return value;
}

}  // namespace morvado
