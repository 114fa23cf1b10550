#include "core/utils/task.h"

#include "core/logging/app_log.h"
#include "core/utils/ui_thread.h"

#include <QCoreApplication>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace morvado {

namespace {

// The detached coroutines alive. When the application goes, nothing can resume
// them any more: they are destroyed with their chains.
class DetachedRoots {
 public:
  static DetachedRoots& instance() {
    static auto* roots = new DetachedRoots;  // outlives every frame, even at exit
    return *roots;
  }

  std::uint64_t add(void* frame) {
    std::lock_guard lock(mutex_);
    const std::uint64_t number = ++lastNumber_;
    roots_[frame] = number;
    if (!reapRegistered_) {
      reapRegistered_ = true;
      qAddPostRoutine([] { instance().reap(); });
    }
    return number;
  }
  void remove(void* frame) {
    std::lock_guard lock(mutex_);
    roots_.erase(frame);
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return roots_.size();
  }
  bool alive(const detail::ChainRoot& root) {
    std::lock_guard lock(mutex_);
    auto found = roots_.find(root.frame.address());
    return found != roots_.end() && found->second == root.number;
  }

 private:
  void reap() {
    // Destroying a frame may start new tasks; they go too.
    while (void* frame = next()) std::coroutine_handle<>::from_address(frame).destroy();
    std::lock_guard lock(mutex_);
    reapRegistered_ = false;
  }
  void* next() {
    std::lock_guard lock(mutex_);
    return roots_.empty() ? nullptr : roots_.begin()->first;
  }

  std::mutex mutex_;
  std::map<void*, std::uint64_t> roots_;
  std::uint64_t lastNumber_ = 0;
  bool reapRegistered_ = false;
};

// A coroutine that owns itself: it starts at once and frees its frame when
// done. It is the root of the chain of tasks it awaits: destroying it while
// suspended destroys that chain too.
struct DetachedCoroutine {
  struct promise_type {
    promise_type() : number(DetachedRoots::instance().add(frame().address())) {}
    ~promise_type() { DetachedRoots::instance().remove(frame().address()); }
    promise_type(const promise_type&) = delete;
    promise_type& operator=(const promise_type&) = delete;

    DetachedCoroutine get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
    detail::ChainRoot chainRoot() noexcept { return {frame(), number}; }

   private:
    std::coroutine_handle<> frame() noexcept { return std::coroutine_handle<promise_type>::from_promise(*this); }
    std::uint64_t number;
  };
};

DetachedCoroutine runDetached(Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    AppLog::e(QStringLiteral("Unhandled error in a background task"), std::current_exception());
  }
}

// Travels in a posted event; an event dropped undelivered takes the chain with it.
class PendingResumption {
 public:
  explicit PendingResumption(detail::Suspended suspended) : suspended_(suspended) {}
  PendingResumption(const PendingResumption&) = delete;
  PendingResumption& operator=(const PendingResumption&) = delete;
  ~PendingResumption() {
    if (suspended_.root.frame && DetachedRoots::instance().alive(suspended_.root)) suspended_.root.frame.destroy();
  }

  void resume() {
    const detail::Suspended suspended = std::exchange(suspended_, {});
    // A chain already freed with the application stays so.
    if (suspended.root.frame && !DetachedRoots::instance().alive(suspended.root)) return;
    suspended.frame.resume();
  }

 private:
  detail::Suspended suspended_;
};

}  // namespace

namespace detail {

void resumeOnUiLater(Suspended suspended) {
  postToUi([pending = std::make_shared<PendingResumption>(suspended)] { pending->resume(); });
}

}  // namespace detail

void spawn(Task<void> task) { runDetached(std::move(task)); }

std::size_t spawnedTasksRunning() { return DetachedRoots::instance().count(); }

}  // namespace morvado
