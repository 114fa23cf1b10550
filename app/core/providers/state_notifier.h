// StateNotifier<S>: a state holder with one immutable state value. Subclasses
// change it with setState(); listeners hear of every change (equal values are
// not a change). StateNotifierProvider<N> puts one in the container, and
// StateProvider<S> is the same for a plain value that anyone may set.
//
//   class ThemeModeNotifier : public StateNotifier<ThemeMode> {
//    public:
//     ThemeModeNotifier() : StateNotifier(ThemeMode::Light) {}
//     void choose(ThemeMode mode) { setState(mode); }
//   };
//   const StateNotifierProvider<ThemeModeNotifier> themeModeProvider{
//       "themeModeProvider", [](Ref&) { return std::make_shared<ThemeModeNotifier>(); }};
//
//   container.read(themeModeProvider);                 // the state
//   container.notifier(themeModeProvider)->choose(m);  // the holder
//
// A coroutine of a notifier takes `lifetimeWatch()` before it awaits and stops
// when it is no longer alive afterwards.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/lifetime.h"
#include "core/utils/stream.h"

#include <concepts>
#include <functional>
#include <memory>

namespace morvado {

template <class S>
class StateNotifier {
 public:
  using State = S;

  explicit StateNotifier(S initial) : state_(std::move(initial)) {}
  virtual ~StateNotifier() = default;
  StateNotifier(const StateNotifier&) = delete;
  StateNotifier& operator=(const StateNotifier&) = delete;

  const S& state() const { return state_; }
  Subscription addListener(std::function<void(const S&)> listener) const {
    return changes_.listen(std::move(listener));
  }
  // Called when the container lets the holder go; the object may outlive it.
  virtual void dispose() { mounted_ = false; }
  bool mounted() const { return mounted_; }

 protected:
  void setState(S next) {
    if constexpr (std::equality_comparable<S>) {
      if (state_ == next) return;
    }
    state_ = std::move(next);
    changes_.publish(state_);
  }
  LifetimeWatch lifetimeWatch() const { return lifetime_.watch(); }

 private:
  S state_;
  Broadcaster<S> changes_;
  bool mounted_ = true;
  Lifetime lifetime_;
};

template <class N>
class StateNotifierProvider : public ProviderBase {
 public:
  using Notifier = N;
  using State = typename N::State;
  using Create = std::function<std::shared_ptr<N>(Ref&)>;

  class ElementType : public Element<State> {
   public:
    ElementType(ProviderContainer& container, const ProviderBase& provider, Create create)
        : Element<State>(container, provider), create_(std::move(create)) {}
    const std::shared_ptr<N>& notifier() const { return notifier_; }

   private:
    void build(Ref& ref) override {
      notifier_ = create_(ref);
      this->setState(notifier_->state());
      changes_ = notifier_->addListener([this](const State& state) { this->setState(state); });
    }
    void tearDown() override {
      changes_.cancel();
      if (notifier_) std::exchange(notifier_, nullptr)->dispose();
    }

    Create create_;
    std::shared_ptr<N> notifier_;
    Subscription changes_;
  };

  StateNotifierProvider(std::string name, Create create, Disposal disposal = Disposal::KeepAlive)
      : ProviderBase(std::move(name), disposal), create_(std::move(create)) {}

  std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<ElementType>(container, *this, create_);
  }

  ProviderOverride overrideWith(Create create) const {
    return {this, [this, create](ProviderContainer& container) -> std::unique_ptr<ElementBase> {
              return std::make_unique<ElementType>(container, *this, create);
            }};
  }

 private:
  Create create_;
};

// The notifier of a StateProvider: its state may be set from outside.
template <class S>
class StateController : public StateNotifier<S> {
 public:
  using StateNotifier<S>::StateNotifier;
  void set(S value) { this->setState(std::move(value)); }
  template <class F>
  void update(F change) {
    set(change(this->state()));
  }
};

template <class S>
class StateProvider : public StateNotifierProvider<StateController<S>> {
 public:
  StateProvider(std::string name, std::function<S(Ref&)> initial, Disposal disposal = Disposal::KeepAlive)
      : StateNotifierProvider<StateController<S>>(
            std::move(name),
            [initial](Ref& ref) { return std::make_shared<StateController<S>>(initial(ref)); }, disposal) {}
};

}  // namespace morvado
