// Subscription: the handle of something started that must end with its owner
// (a timer, a watch, a listener). Keep it as a member or hand it to
// keepUntilDestroyed(); it cancels itself when destroyed.
//
//   subscription_ = clock.periodic(4s, [this] { probe(); });
#pragma once

#include <functional>
#include <utility>

class QObject;

namespace morvado {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// Ties a subscription to a QObject: it is cancelled when `owner` is destroyed.
void keepUntilDestroyed(QObject* owner, Subscription subscription);

}  // namespace morvado
