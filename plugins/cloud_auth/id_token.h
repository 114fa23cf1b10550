// What the sign-in bridge reads from an ID token: who the user is. The token's
// signature is the service's business; the app only passes the token on.
#pragma once

#include <string>

namespace morvado::plugins {

struct IdTokenClaims {
  std::string userId;    // "user_id", else "sub"
  std::string email;     // "email"
  std::string name;      // "name"
  std::string picture;   // "picture": the address of the user's photo
};

// The claims of a JSON web token; all empty when it cannot be read.
IdTokenClaims claimsOfIdToken(const std::string& token);

}  // namespace morvado::plugins
