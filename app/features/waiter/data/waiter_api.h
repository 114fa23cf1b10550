// WaiterApi: the answers of the waiter server, one route table for the two web
// pages, the web-app manifest and the JSON API of the phones and kitchen screens.
// Two gates stand in it: after the open routes ("/", "/kitchen", the manifest,
// "/api/info", "/api/pair") a request needs a paired device's token in
// "x-morvado-token", and after "/api/status" an approved device.
//
// Refusals are {"error": sentence} with their status; anything unexpected is
// logged and answered 500 with a fixed sentence. Pairing is limited to 5 wrong
// codes in 5 minutes per address, 5 phones in 5 minutes per code, 3 phones in 5
// minutes per address and 10 phones waiting for the counter at once; staff
// PINs go through a throttle per device and one per address, never the
// counter's (pin_throttle.h). Tokens are
// compared by their digests in constant time and never logged. A phone's
// repeated order id gets its first reply and is placed once. With staff PIN
// login on, a phone orders only while a PIN typed on it in this run still
// signs its member in (waiter_pin_sign_ins.h).
#pragma once

#include "core/utils/task.h"
#include "features/staff/data/pin_throttle.h"
#include "features/waiter/data/attempt_log.h"
#include "features/waiter/data/http_server.h"
#include "features/waiter/data/order_reply_cache.h"
#include "features/waiter/data/waiter_pin_sign_ins.h"

#include <memory>

namespace morvado {

class WaiterServerNotifier;

class WaiterApi {
 public:
  static constexpr int kAttemptsAllowed = 5;
  static constexpr qint64 kAttemptWindowMillis = 300'000;
  // Phones one pairing code pairs within the window, phones one address pairs
  // (fewer: one address never takes a code's every pairing), and phones that
  // may wait for the counter at once.
  static constexpr int kPairingsPerCode = 5;
  static constexpr int kPairingsPerAddress = 3;
  static constexpr int kWaitingDevices = 10;

  explicit WaiterApi(std::shared_ptr<Clock> clock) : pinTriesByDevice(clock), pinTriesByAddress(clock) {}

  AttemptLog pairingFailures{kAttemptWindowMillis};  // by client address
  AttemptLog pairingsByCode{kAttemptWindowMillis};
  AttemptLog pairingsByAddress{kAttemptWindowMillis};
  PinThrottles pinTriesByDevice;                     // by token digest
  PinThrottles pinTriesByAddress;
  WaiterPinSignIns pinSignIns;
  OrderReplyCache orderReplies;     // by token digest and order id
};

// The reply to one request; none of the server (it was released) is 500.
Task<HttpReply> answerWaiterRequest(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request);

}  // namespace morvado
