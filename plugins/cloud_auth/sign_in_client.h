// The cloud sign-in REST protocol: a custom token for an ID token and a
// refresh token, and a refresh token for a new ID token. Replies arrive on
// the UI thread. Tokens are never logged.
#pragma once

#include "cloud_app.h"

#include <QNetworkAccessManager>

#include <functional>
#include <string>

namespace morvado::plugins {

struct SignInTokens {
  std::string idToken;
  std::string refreshToken;
  qint64 expiresInSeconds = 0;
};

struct SignInFailure {
  std::string code;
  std::string message;
};

class SignInClient {
 public:
  using Done = std::function<void(const SignInTokens*, const SignInFailure*)>;

  void signInWithCustomToken(const CloudOptions& options, const std::string& customToken, Done done);
  void refresh(const CloudOptions& options, const std::string& refreshToken, Done done);

 private:
  void send(const QNetworkRequest& request, const QByteArray& body, bool refreshReply, Done done);

  QNetworkAccessManager network_;
};

}  // namespace morvado::plugins
