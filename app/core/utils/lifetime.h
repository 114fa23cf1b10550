// Lifetime: lets a coroutine or callback of a non-QObject find out, after an
// await, whether its owner is still there (QPointer plays this part for QObjects).
//
//   class Holder { Lifetime lifetime_; ... };
//   auto watch = lifetime_.watch(); co_await something; if (!watch.alive()) co_return;
#pragma once

#include <memory>

namespace morvado {

class LifetimeWatch {
 public:
  LifetimeWatch() = default;
  explicit LifetimeWatch(std::weak_ptr<const bool> token) : token_(std::move(token)) {}
  bool alive() const { return !token_.expired(); }

 private:
  std::weak_ptr<const bool> token_;
};

// Not copyable: a copy would share the owner's token and keep its watches
// alive after the owner is gone.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  LifetimeWatch watch() const { return LifetimeWatch(token_); }
  // Ends every watch taken so far; later watches follow the new token.
  void renew() { token_ = std::make_shared<const bool>(true); }

 private:
  std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace morvado
