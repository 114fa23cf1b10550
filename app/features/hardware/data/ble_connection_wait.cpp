/*
 * Races a device's connection states against a timer: both complete one shared completer, a stream
 * error fails it, and the coroutine returns what its task yields.
 */
#include "features/hardware/data/ble_connection_wait.h"

#include "core/utils/completer.h"

namespace morvado {

namespace {

struct FirstState {
  Completer<std::optional<BleConnectionState>> done;
  Subscription states;
  Subscription timer;
};

}  // namespace

Task<std::optional<BleConnectionState>> firstConnectionState(std::shared_ptr<BleTransport> transport,
                                                             BleDevice device, std::shared_ptr<Clock> clock,
                                                             std::chrono::milliseconds timeLimit) {
  auto race = std::make_shared<FirstState>();
  // Taken before listening starts, since the transport reports the current state inside listen().
  Task<std::optional<BleConnectionState>> answer = race->done.task();
  // The callbacks hold the race weakly: it owns their subscriptions, and strong pointers would
  // close a cycle.
  std::weak_ptr<FirstState> weak = race;
  race->timer = clock->singleShot(timeLimit, [weak] {
    if (auto state = weak.lock()) state->done.complete(std::nullopt);
  });
  race->states = transport->connectionStates(device).listen(
      [weak](const BleConnectionState& value) {
        if (auto state = weak.lock()) state->done.complete(value);
      },
      [weak](std::exception_ptr error) {
        if (auto state = weak.lock()) state->done.fail(error);
      });
  std::optional<BleConnectionState> first = co_await std::move(answer);
  co_return first;
}

}  // namespace morvado
