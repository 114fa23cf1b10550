// The replies to waiter orders by order id, the newest 200, so a phone that
// sends an order again (its first reply lost on the Wi-Fi) gets the same reply
// and the order is placed once. An order still being placed is waited for.
//
//   if (std::optional<HttpReply> kept = cache.find(orderId)) return *kept;
//   OrderReplyCache::Placing placing = cache.begin(orderId);
//   ... place it ...
//   cache.finish(orderId, reply, /*keep=*/true);
#pragma once

#include "core/utils/completer.h"
#include "core/utils/task.h"
#include "features/waiter/data/http_server.h"

#include <QString>

#include <deque>
#include <map>
#include <optional>

namespace morvado {

class OrderReplyCache {
 public:
  static constexpr std::size_t kKept = 200;

  std::optional<HttpReply> find(const QString& orderId) const;
  // The reply of the order of that id being placed right now, or none when none is.
  std::optional<Task<HttpReply>> whenPlaced(const QString& orderId) const;
  void begin(const QString& orderId);
  // Hands the reply to those waiting; keeps it for later repeats when `keep`.
  void finish(const QString& orderId, const HttpReply& reply, bool keep);
  std::size_t size() const { return replies_.size(); }

 private:
  std::map<QString, HttpReply> replies_;
  std::deque<QString> order_;  // oldest first
  std::map<QString, Completer<HttpReply>> placing_;
};

}  // namespace morvado
