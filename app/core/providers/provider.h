// Provider<T>: a value built once per container (a service, a repository).
//
//   const Provider<std::shared_ptr<Clock>> clockProvider{
//       "clockProvider", [](Ref&) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); }};
//   ProviderContainer container({clockProvider.overrideWithValue(fakeClock)});   // in a test
#pragma once

#include "core/providers/provider_container.h"

#include <functional>

namespace morvado {

// Holds a recipe for a value, while each container keeps the built value in its own element. The
// element runs the recipe when it is first needed and again after the value was dropped, for
// instance because something it watched changed.
template <class T>
class Provider : public ProviderBase {
 public:
  using State = T;
  using Create = std::function<T(Ref&)>;

  Provider(std::string name, Create create, Disposal disposal = Disposal::KeepAlive)
      : ProviderBase(std::move(name), disposal), create_(std::move(create)) {}

  std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<ValueElement>(container, *this, create_);
  }

  ProviderOverride overrideWith(Create create) const {
    // Captures a raw pointer to this provider, which must still be valid when the container
    // creates the element.
    return {this, [this, create](ProviderContainer& container) -> std::unique_ptr<ElementBase> {
              return std::make_unique<ValueElement>(container, *this, create);
            }};
  }

  // Each build returns a copy of the same value, so with a shared_ptr every container given this
  // override shares one object.
  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value](Ref&) { return value; });
  }

 private:
  class ValueElement : public Element<T> {
   public:
    ValueElement(ProviderContainer& container, const ProviderBase& provider, Create create)
        : Element<T>(container, provider), create_(std::move(create)) {}

   private:
    // If the recipe throws, no state is set; ensureBuilt keeps the exception and rethrows it on
    // later calls until the value is dropped.
    void build(Ref& ref) override { this->setState(create_(ref)); }
    Create create_;
  };

  Create create_;
};

}  // namespace morvado
