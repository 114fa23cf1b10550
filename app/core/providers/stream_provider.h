// StreamProvider<T>: the latest value of a stream (usually a watch query); its
// state is an AsyncValue. The stream is listened to while the value lives.
//
//   const StreamProvider<std::vector<Category>> allCategoriesProvider{
//       "allCategoriesProvider", [](Ref& ref) { return watchCategories(ref.watch(appDatabaseProvider)); },
//       Disposal::AutoDispose};
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/stream.h"

#include <functional>

namespace morvado {

// Every state of the stream, loading, data or failure, reaches readers through setState; the
// element's subscription lasts as long as the built value.
template <class T>
class StreamProvider : public ProviderBase {
 public:
  using State = AsyncValue<T>;
  using Create = std::function<Stream<T>(Ref&)>;

  StreamProvider(std::string name, Create create, Disposal disposal = Disposal::KeepAlive)
      : ProviderBase(std::move(name), disposal), create_(std::move(create)) {}

  std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<StreamElement>(container, *this, create_);
  }

  ProviderOverride overrideWith(Create create) const {
    // The lambda keeps `this`, so the provider must outlive a container that holds the override.
    return {this, [this, create](ProviderContainer& container) -> std::unique_ptr<ElementBase> {
              return std::make_unique<StreamElement>(container, *this, create);
            }};
  }

 private:
  class StreamElement : public Element<State> {
   public:
    StreamElement(ProviderContainer& container, const ProviderBase& provider, Create create)
        : Element<State>(container, provider), create_(std::move(create)) {}

   private:
    void build(Ref& ref) override {
      const auto& last = this->lastState();
      // Set before listening, so a value delivered during listen() is not overwritten by loading.
      // On a rebuild the previous value goes along into loading; a first build has none.
      this->setState(State::loading(last ? last->optionalValue() : std::nullopt));
      subscription_ = create_(ref).listen(
          [this](const T& value) { this->setState(State::data(value)); },
          [this](std::exception_ptr error) {
            const auto& current = this->lastState();
            // The argument is worked out before setState replaces the state `current` refers to,
            // so a failure after data carries that data on.
            this->setState(State::failure(error, current ? current->optionalValue() : std::nullopt));
          });
    }
    // The callbacks hold a bare `this`; cancelling keeps the old stream from setting the state of
    // a dropped or rebuilt value.
    void tearDown() override { subscription_.cancel(); }

    Create create_;
    Subscription subscription_;
  };

  Create create_;
};

}  // namespace morvado
