/*
 * Gives a repeated order one reply: begin opens a wait for its id, whenPlaced lets repeats join
 * it, and finish answers them and may keep the reply for find.
 */
#include "features/waiter/data/order_reply_cache.h"

namespace morvado {

std::optional<HttpReply> OrderReplyCache::find(const QString& orderId) const {
  const auto found = replies_.find(orderId);
  if (found == replies_.end()) return std::nullopt;
  return found->second;
}

std::optional<Task<HttpReply>> OrderReplyCache::whenPlaced(const QString& orderId) const {
  const auto found = placing_.find(orderId);
  if (found == placing_.end()) return std::nullopt;
  return found->second.task();
}

void OrderReplyCache::begin(const QString& orderId) { placing_.emplace(orderId, Completer<HttpReply>()); }

void OrderReplyCache::finish(const QString& orderId, const HttpReply& reply, bool keep) {
  if (keep && replies_.emplace(orderId, reply).second) {
    order_.push_back(orderId);
    // The 201st kept reply pushes out the oldest.
    if (order_.size() > kKept) {
      replies_.erase(order_.front());
      order_.pop_front();
    }
  }
  const auto found = placing_.find(orderId);
  if (found == placing_.end()) return;
  // Copied and erased before completing, so code resumed by the reply no longer finds the id being
  // placed.
  const Completer<HttpReply> waiting = found->second;
  placing_.erase(found);
  waiting.complete(reply);
}

}  // namespace morvado
