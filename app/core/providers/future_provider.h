// FutureProvider<T>: a value computed once by a task; its state is an AsyncValue.
// Invalidate it to compute again (the last value stays while it loads).
//
//   const FutureProvider<DashboardStats> dashboardStatsProvider{
//       "dashboardStatsProvider", [](Ref& ref) { return computeStats(ref.watch(appDatabaseProvider)); },
//       Disposal::AutoDispose};
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <functional>

namespace morvado {

// Turns a task into a state that can be read at once. Each build sets a loading state, starts the
// task and leaves settle to replace that state with data or a failure when the task ends. The
// container owns the element holding the state; the provider itself only carries the recipe.
template <class T>
class FutureProvider : public ProviderBase {
 public:
  using State = AsyncValue<T>;
  using Create = std::function<Task<T>(Ref&)>;

  FutureProvider(std::string name, Create create, Disposal disposal = Disposal::KeepAlive)
      : ProviderBase(std::move(name), disposal), create_(std::move(create)) {}

  std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<FutureElement>(container, *this, create_);
  }

  ProviderOverride overrideWith(Create create) const {
    // The element keeps this provider's identity and differs only in its create function. The raw
    // pointer to the provider must still be valid when the container calls this.
    return {this, [this, create](ProviderContainer& container) -> std::unique_ptr<ElementBase> {
              return std::make_unique<FutureElement>(container, *this, create);
            }};
  }

 private:
  class FutureElement : public Element<State> {
   public:
    FutureElement(ProviderContainer& container, const ProviderBase& provider, Create create)
        : Element<State>(container, provider), create_(std::move(create)) {}

   private:
    void build(Ref& ref) override {
      this->setState(State::loading(previousValue()));
      spawn(settle(create_(ref), this->buildWatch(), this));
    }

    // Carries the old data through a reload: after data 5 comes loading with 5, then either the
    // new data or a failure that still holds 5.
    std::optional<T> previousValue() const {
      const auto& last = this->lastState();
      return last ? last->optionalValue() : std::nullopt;
    }

    static Task<void> settle(Task<T> task, LifetimeWatch build, FutureElement* self) {
      std::optional<T> value;
      std::exception_ptr error;
      try {
        value.emplace(co_await std::move(task));
      } catch (...) {
        error = std::current_exception();
      }
      // Dropping the value renews the build lifetime, so a task from an earlier build ends here
      // instead of overwriting a newer result. The element may also be destroyed by now, so self
      // must not be touched before this check.
      if (!build.alive()) co_return;
      self->setState(error ? State::failure(error, self->previousValue()) : State::data(std::move(*value)));
    }

    Create create_;
  };

  Create create_;
};

}  // namespace morvado
