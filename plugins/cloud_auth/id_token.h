// What the sign-in bridge reads from an ID token: the user's id. The token's
// signature is the service's business; the app only passes the token on.
#pragma once

#include <string>

namespace morvado::plugins {

// The "user_id" (or "sub") claim of a JSON web token; empty when unreadable.
std::string userIdFromIdToken(const std::string& token);

}  // namespace morvado::plugins
