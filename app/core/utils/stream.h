// Stream<T>: a source of values over time (a watch query, sign-in state,
// change events). Listening starts it; the returned Subscription ends it.
// Callbacks run on the UI event loop.
//
//   subscription_ = repository.watchAll().listen([this](const std::vector<Item>& items) { show(items); });
//
// Broadcaster<T> is the source side for events that several listeners share:
//
//   Broadcaster<PriceTierChange> changes_;
//   changes_.publish(change);               // every current listener gets it at once
#pragma once

#include "core/utils/subscription.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvado {

template <class T>
class Stream {
 public:
  using ValueType = T;
  using OnData = std::function<void(const T&)>;
  using OnError = std::function<void(std::exception_ptr)>;
  using Listen = std::function<Subscription(OnData, OnError)>;

  Stream() = default;
  explicit Stream(Listen listen) : listen_(std::move(listen)) {}

  Subscription listen(OnData onData, OnError onError = {}) const {
    if (!listen_) return {};
    return listen_(std::move(onData), onError ? std::move(onError) : [](std::exception_ptr) {});
  }

  // A stream of f(value) for each value of this one.
  template <class F>
  auto map(F f) const -> Stream<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    Listen source = listen_;
    return Stream<U>([source, f](typename Stream<U>::OnData onData, OnError onError) {
      return Stream<T>(source).listen([f, onData](const T& value) mutable { onData(f(value)); }, onError);
    });
  }

  // A stream that gives `value` once to each listener.
  static Stream<T> single(T value) {
    return Stream<T>([value](OnData onData, OnError) {
      onData(value);
      return Subscription();
    });
  }

 private:
  Listen listen_;
};

template <class T>
class Broadcaster {
 public:
  void publish(const T& value) const {
    for (const auto& listener : snapshot()) {
      if (!listener->cancelled && listener->onData) listener->onData(value);
    }
  }

  void publishError(std::exception_ptr error) const {
    for (const auto& listener : snapshot()) {
      if (!listener->cancelled && listener->onError) listener->onError(error);
    }
  }

  Subscription listen(typename Stream<T>::OnData onData, typename Stream<T>::OnError onError = {}) const {
    const int id = state_->nextId++;
    state_->listeners.emplace(id, std::make_shared<Listener>(Listener{std::move(onData), std::move(onError), false}));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      auto state = weak.lock();
      if (!state) return;
      if (auto found = state->listeners.find(id); found != state->listeners.end()) {
        found->second->cancelled = true;
        state->listeners.erase(found);
      }
    });
  }

  Stream<T> stream() const {
    return Stream<T>([weak = std::weak_ptr<State>(state_)](typename Stream<T>::OnData onData,
                                                           typename Stream<T>::OnError onError) {
      auto state = weak.lock();
      if (!state) return Subscription();
      Broadcaster<T> source;
      source.state_ = state;
      return source.listen(std::move(onData), std::move(onError));
    });
  }

  int listenerCount() const { return static_cast<int>(state_->listeners.size()); }

 private:
  struct Listener {
    typename Stream<T>::OnData onData;
    typename Stream<T>::OnError onError;
    bool cancelled = false;
  };
  struct State {
    int nextId = 0;
    std::map<int, std::shared_ptr<Listener>> listeners;
  };

  // A listener may cancel itself or others while being told; work on a copy.
  std::vector<std::shared_ptr<Listener>> snapshot() const {
    std::vector<std::shared_ptr<Listener>> copy;
    for (const auto& [id, listener] : state_->listeners) copy.push_back(listener);
    return copy;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace morvado
