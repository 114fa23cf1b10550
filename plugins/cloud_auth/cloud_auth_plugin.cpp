// The cloud sign-in bridge.
//   signInWithCustomToken {token}     -> the user
//   getIdToken {forceRefresh}         -> the ID token, refreshed when it is about to expire or asked to
//   currentUser                       -> the user or null
//   signOut                           -> null
// A user is {uid, email, displayName, photoUrl}, read from the ID token's claims
// (a text is empty when the token names none). The app hears "idTokenChanged"
// (the user with its idToken, or null) on the same channel whenever the
// signed-in user or their ID token changes.
#include "cloud_auth/cloud_auth_plugin.h"

#include "cloud_app.h"
#include "id_token.h"
#include "method_channel.h"
#include "plugin_lifetime.h"
#include "sign_in_client.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace {

using morvado::plugins::CloudApp;
using morvado::plugins::SignInClient;
using morvado::plugins::SignInFailure;
using morvado::plugins::SignInTokens;

// A token this close to its end is refreshed before it is handed out.
constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

struct SignedInUser {
  morvado::plugins::IdTokenClaims claims;
  std::string idToken;
  std::string refreshToken;
  qint64 expiresAtMs = 0;
};

class CloudAuthPlugin : public vitrail::Plugin {
 public:
  explicit CloudAuthPlugin(VitrailDesktopPluginRegistrarRef registrar)
      : channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/cloud_auth",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   handle(call, std::move(result));
                 }) {}

 private:
  void handle(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
    if (call.method == "currentUser") {
      return result->success(user_ ? vitrail::EncodableValue(userMap(false)) : vitrail::EncodableValue());
    }
    if (call.method == "signOut") {
      const bool wasSignedIn = user_.has_value();
      user_.reset();
      if (wasSignedIn) announce();
      return result->success();
    }
    if (call.method != "signInWithCustomToken" && call.method != "getIdToken") return result->notImplemented();
    const auto& options = CloudApp::defaultOptions();
    if (!options) return result->error("no-app", "The cloud core is not initialised.");
    if (call.method == "signInWithCustomToken") {
      const std::string token = vitrail::textValue(call.arguments, "token");
      if (token.empty()) return result->error("invalid-custom-token", "The custom token is empty.");
      client_.signInWithCustomToken(*options, token, [this, result](const SignInTokens* tokens,
                                                                    const SignInFailure* failure) {
        if (failure != nullptr) return result->error(failure->code, failure->message);
        adopt(*tokens);
        result->success(userMap(true));
      });
      return;
    }
    if (!user_) return result->error("no-current-user", "No user is signed in.");
    const vitrail::EncodableValue* force = vitrail::findValue(call.arguments, "forceRefresh");
    const bool forced = force != nullptr && force->as<bool>() != nullptr && *force->as<bool>();
    if (!forced && QDateTime::currentMSecsSinceEpoch() + kRefreshMarginMs < user_->expiresAtMs) {
      return result->success(user_->idToken);
    }
    const std::string signedInUid = user_->claims.userId;
    client_.refresh(*options, user_->refreshToken, [this, result, signedInUid](const SignInTokens* tokens,
                                                                               const SignInFailure* failure) {
      if (failure != nullptr) return result->error(failure->code, failure->message);
      // The user may have signed out, or another one in, while the refresh ran.
      if (!user_ || user_->claims.userId != signedInUid) return result->error("no-current-user", "No user is signed in.");
      adopt(*tokens);
      result->success(user_->idToken);
    });
  }

  void adopt(const SignInTokens& tokens) {
    user_ = SignedInUser{morvado::plugins::claimsOfIdToken(tokens.idToken), tokens.idToken, tokens.refreshToken,
                         QDateTime::currentMSecsSinceEpoch() + tokens.expiresInSeconds * 1000};
    announce();
  }

  // Only the sign-in's answer and the change events carry the token.
  vitrail::EncodableMap userMap(bool withToken) const {
    vitrail::EncodableMap user{{"uid", user_->claims.userId},
                               {"email", user_->claims.email},
                               {"displayName", user_->claims.name},
                               {"photoUrl", user_->claims.picture}};
    if (withToken) user.emplace("idToken", user_->idToken);
    return user;
  }

  void announce() {
    channel_.notifyApp("idTokenChanged", user_ ? vitrail::EncodableValue(userMap(true)) : vitrail::EncodableValue());
  }

  std::optional<SignedInUser> user_;
  vitrail::MethodChannel channel_;
  // Goes first, taking its requests in flight with it.
  SignInClient client_;
};

}  // namespace

void CloudAuthPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<CloudAuthPlugin>(registrar));
}
