// The state container. One ProviderContainer per run owns the value of every
// provider; providers are global constants that say how to build a value.
//
//   extern const Provider<std::shared_ptr<BillRepository>> billRepositoryProvider;   // in the header
//   const Provider<std::shared_ptr<BillRepository>> billRepositoryProvider{           // in its .cpp
//       "billRepositoryProvider",
//       [](Ref& ref) { return std::make_shared<BillRepository>(ref.watch(appDatabaseProvider)); },
//       Disposal::AutoDispose};
//
//   auto bills = container.read(billRepositoryProvider);                       // build on first read
//   subscription_ = container.listen(themeModeProvider, [this](ThemeMode m) { apply(m); });
//   container.invalidate(appDatabaseProvider);                                // next read builds anew
//
// A value built with ref.watch(other) is rebuilt when `other` changes. One
// change rebuilds each dependent once, after everything it depends on is
// current, so no listener sees old and new values mixed. A build that throws
// leaves its provider holding the error (a read rethrows it) until something
// it watches changes or it is invalidated; the rest of the change goes on.
// An AutoDispose provider lets its value go once nothing listens to or watches
// it (checked at the next event-loop turn); KeepAlive values stay for the run.
// Values go before what their build used: dependents first, at invalidation
// and when the container is destroyed.
// References returned by read() are valid until that provider's next change.
// Everything here runs on the UI thread.
#pragma once

#include "core/utils/lifetime.h"
#include "core/utils/subscription.h"

#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvado {

class ElementBase;
class ProviderContainer;
class Ref;

enum class Disposal { KeepAlive, AutoDispose };

class ProviderBase {
 public:
  ProviderBase(std::string name, Disposal disposal) : name_(std::move(name)), disposal_(disposal) {}
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;

  const std::string& name() const { return name_; }
  bool autoDisposes() const { return disposal_ == Disposal::AutoDispose; }

  virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const = 0;

 private:
  friend class ElementBase;
  friend class ProviderContainer;

  // A container starts or stops using this provider (an element or an override
  // of it); a family member lets itself go after its last use.
  virtual void retain() const {}
  virtual void release() const {}

  std::string name_;
  Disposal disposal_;
};

// Replaces how one provider builds its value in one container (tests, tools).
struct ProviderOverride {
  const ProviderBase* provider = nullptr;
  std::function<std::unique_ptr<ElementBase>(ProviderContainer&)> createElement;
};

// Where one provider's value lives in one container.
class ElementBase {
 public:
  ElementBase(ProviderContainer& container, const ProviderBase& provider);
  virtual ~ElementBase();
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;

  const ProviderBase& provider() const { return provider_; }
  ProviderContainer& container() const { return container_; }

  // Builds the value if it is not there; rethrows the error of a failed build.
  void ensureBuilt();
  // Drops the value and its dependents' values; rebuilds at once those that someone listens to.
  void invalidate();
  Subscription addListener(std::function<void()> onChange);
  bool inUse() const { return !listeners_.empty() || !dependents_.empty() || keepAliveLinks_ > 0; }

 protected:
  virtual void build(Ref& ref) = 0;
  // Lets go of what the value holds (a notifier, a subscription).
  virtual void tearDown() {}
  bool building() const { return building_; }
  // Tells listeners and watchers that the value changed (not while building).
  void notifyChanged();
  // Ends when the value is rebuilt or dropped; async work of a build checks it.
  LifetimeWatch buildWatch() const { return buildLifetime_.watch(); }

 private:
  friend class Ref;
  friend class ProviderContainer;

  // Brings this element and everything that depends on it up to date after a change of this one.
  void propagateChange(bool dropSelf);
  std::vector<ElementBase*> selfAndDependentsInOrder();
  // Rebuilds the value for its listeners and tells them, once per change.
  void refreshForListeners();
  void dropValue();
  void watchDependency(ElementBase& dependency);
  void forgetDependencies();
  void notifyListeners();

  ProviderContainer& container_;
  const ProviderBase& provider_;
  bool built_ = false;
  bool building_ = false;
  std::exception_ptr buildError_;
  bool listenersOwed_ = false;
  bool disposeCheckPending_ = false;
  std::map<int, std::function<void()>> listeners_;
  std::set<ElementBase*> dependents_;
  std::set<ElementBase*> dependencies_;
  std::vector<std::function<void()>> disposers_;
  std::vector<Subscription> buildSubscriptions_;
  int keepAliveLinks_ = 0;
  Lifetime buildLifetime_;
  Lifetime lifetime_;
};

// An element whose value is an S.
template <class S>
class Element : public ElementBase {
 public:
  using ElementBase::ElementBase;

  const S& state() {
    ensureBuilt();
    return *state_;
  }
  // The last value, even while stale; empty before the first build.
  const std::optional<S>& lastState() const { return state_; }

  void setState(S next) {
    if constexpr (std::equality_comparable<S>) {
      if (state_ && *state_ == next) return;
    }
    state_ = std::move(next);
    notifyChanged();
  }

 private:
  std::optional<S> state_;
};

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <class P>
  const typename P::State& read(const P& provider) {
    return static_cast<Element<typename P::State>&>(elementFor(provider)).state();
  }

  // The notifier of a notifier provider (StateNotifierProvider, StateProvider).
  template <class P>
  auto notifier(const P& provider) -> std::shared_ptr<typename P::Notifier> {
    auto& element = static_cast<typename P::ElementType&>(elementFor(provider));
    element.ensureBuilt();
    return element.notifier();
  }

  template <class P, class F>
  Subscription listen(const P& provider, F onChange, bool fireImmediately = false) {
    auto& element = static_cast<Element<typename P::State>&>(elementFor(provider));
    Subscription subscription = element.addListener([&element, onChange]() mutable { onChange(element.state()); });
    if (fireImmediately) onChange(element.state());
    return subscription;
  }

  void invalidate(const ProviderBase& provider);
  bool exists(const ProviderBase& provider) const { return elements_.count(&provider) > 0; }

  // Internal: used by elements and Ref.
  ElementBase& elementFor(const ProviderBase& provider);
  ElementBase* findElement(const ProviderBase& provider) const;
  // At most one check per element waits for the next event-loop turn.
  void scheduleDisposeCheck(ElementBase& element);
  int nextListenerId() { return nextListenerId_++; }
  LifetimeWatch watch() const { return lifetime_.watch(); }
  bool disposing() const { return disposing_; }

 private:
  friend class ElementBase;

  void recordBuilt(ElementBase& element);
  void disposeIfUnused(ElementBase& element);

  std::map<const ProviderBase*, ProviderOverride> overrides_;
  std::map<const ProviderBase*, std::unique_ptr<ElementBase>> elements_;
  // By the end of their latest build: what a build used comes before it.
  std::vector<ElementBase*> buildOrder_;
  int nextListenerId_ = 0;
  bool disposing_ = false;
  Lifetime lifetime_;
};

// What a provider's build function gets: reads and watches of other providers.
class Ref {
 public:
  explicit Ref(ElementBase& element) : element_(element) {}

  // Reads `provider` and rebuilds this value when it changes.
  template <class P>
  const typename P::State& watch(const P& provider) {
    auto& dependency = static_cast<Element<typename P::State>&>(container().elementFor(provider));
    element_.watchDependency(dependency);
    return dependency.state();
  }

  template <class P>
  const typename P::State& read(const P& provider) {
    return container().read(provider);
  }

  template <class P>
  auto notifier(const P& provider) {
    return container().notifier(provider);
  }

  // Calls `onChange` on every change of `provider` until this value is rebuilt or dropped.
  template <class P, class F>
  void listen(const P& provider, F onChange) {
    element_.buildSubscriptions_.push_back(container().listen(provider, std::move(onChange)));
  }

  void onDispose(std::function<void()> disposer) { element_.disposers_.push_back(std::move(disposer)); }
  void invalidateSelf();
  // Keeps an AutoDispose value alive until the returned subscription ends.
  Subscription keepAlive();

  ProviderContainer& container() const { return element_.container(); }

 private:
  ElementBase& element_;
};

}  // namespace morvado
