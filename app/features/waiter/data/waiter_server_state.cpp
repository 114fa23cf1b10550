/*
 * Builds the next state value from the current one; a field left unset in the changes keeps its
 * present value.
 */
#include "features/waiter/data/waiter_server_state.h"

namespace morvado {

WaiterServerState WaiterServerState::copyWith(Changes changes) const {
  WaiterServerState next = *this;
  if (changes.enabled) next.enabled = *changes.enabled;
  if (changes.running) next.running = *changes.running;
  if (changes.error) next.error = std::move(changes.error);
  // Applied after error, so clearError wins when both are given; leaving error unset only keeps
  // the old sentence.
  if (changes.clearError) next.error.reset();
  if (changes.addresses) next.addresses = std::move(*changes.addresses);
  if (changes.pairingCode) next.pairingCode = std::move(*changes.pairingCode);
  if (changes.devices) next.devices = std::move(*changes.devices);
  if (changes.recent) next.recent = std::move(*changes.recent);
  return next;
}

}  // namespace morvado
