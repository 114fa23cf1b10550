/*
 * Builds a handler that ignores the call's method and arguments and answers with an error; it owns
 * its message text.
 */
#include "unused_bridge.h"

namespace morvado::plugins {

vitrail::MethodChannel::Handler unusedBridge(const std::string& what) {
  return [message = what + " is not used by this register."](const vitrail::MethodCall&,
                                                              std::shared_ptr<vitrail::MethodResult> result) {
    result->error("not-used", message);
  };
}

}  // namespace morvado::plugins
