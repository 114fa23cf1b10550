// WaiterApi: the answers of the waiter server, one route table for the two web
// pages, the web-app manifest and the JSON API of the phones and kitchen screens.
// Two gates stand in it: after the open routes ("/", "/kitchen", the manifest,
// "/api/info", "/api/pair") a request needs a paired device's token in
// "x-morvado-token", and after "/api/status" an approved device.
//
// Refusals are {"error": sentence} with their status; anything unexpected is
// logged and answered 500 with a fixed sentence. Pairing codes and staff PINs
// are limited to 5 wrong tries in 5 minutes per address (and PINs per device);
// tokens are compared by their digests in constant time and never logged. A
// repeated order id gets its first reply and is placed once.
#pragma once

#include "core/utils/task.h"
#include "features/waiter/data/attempt_log.h"
#include "features/waiter/data/http_server.h"
#include "features/waiter/data/order_reply_cache.h"

#include <memory>

namespace morvado {

class WaiterServerNotifier;

class WaiterApi {
 public:
  static constexpr int kAttemptsAllowed = 5;
  static constexpr qint64 kAttemptWindowMillis = 300'000;

  AttemptLog pairingFailures{kAttemptWindowMillis};      // by client address
  AttemptLog signInFailuresByDevice{kAttemptWindowMillis};
  AttemptLog signInFailuresByAddress{kAttemptWindowMillis};
  OrderReplyCache orderReplies;
};

// The reply to one request; none of the server (it was released) is 500.
Task<HttpReply> answerWaiterRequest(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request);

}  // namespace morvado
