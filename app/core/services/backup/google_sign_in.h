// GoogleSignIn: the owner's Google account for Drive backups, through OAuth for
// installed apps: the browser opens Google's consent page, which sends the
// code back to a one-time server on 127.0.0.1; the code is exchanged with a
// PKCE verifier (S256), so an app that catches the redirect cannot use it.
// The refresh token is kept in the secure store for the silent sign-in of a
// later start; the access token only in memory.
//
//   std::optional<GoogleAccount> account = co_await signIn.signIn();      // none: cancelled
//   account = co_await signIn.signInSilently();                           // none: never signed in
//
// Failures are GoogleSignInError with a code ("network_error",
// "client_configuration_error", "sign_in_failed") and a message.
#pragma once

#include "core/providers/provider.h"
#include "core/services/backup/google_account.h"
#include "core/services/backup/secure_text.h"
#include "core/services/http_client.h"
#include "core/services/service_address.h"
#include "core/services/url_launcher.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace morvado {

inline const ServiceAddress kGoogleAccountsAddress{"google_accounts_base_url", "https://accounts.google.com"};
inline const ServiceAddress kGoogleTokenAddress{"google_oauth_token_base_url", "https://oauth2.googleapis.com"};
inline constexpr char kGoogleClientIdKey[] = "google_sign_in_client_id";
inline constexpr char kGoogleClientSecretKey[] = "google_sign_in_client_secret";
inline constexpr char kGoogleRefreshTokenName[] = "google_refresh_token";

class GoogleSignInError : public std::runtime_error {
 public:
  GoogleSignInError(QString code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(std::move(code)) {}
  const QString& code() const { return code_; }

 private:
  QString code_;
};

class GoogleSignIn {
 public:
  struct Dependencies {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Preferences> preferences;  // loaded; addresses and the OAuth client
    std::shared_ptr<Clock> clock;
    std::function<Task<bool>(QUrl)> openBrowser;
    std::function<Task<QString>()> readRefreshToken;
    std::function<Task<void>(QString)> writeRefreshToken;  // empty text: forget it
    std::chrono::milliseconds consentWait{std::chrono::minutes(5)};
  };

  explicit GoogleSignIn(Dependencies dependencies) : deps_(std::move(dependencies)) {}
  virtual ~GoogleSignIn() = default;

  virtual Task<std::optional<GoogleAccount>> signIn() const;
  virtual Task<std::optional<GoogleAccount>> signInSilently() const;
  virtual Task<void> signOut() const;

 private:
  Task<GoogleAccount> exchange(QList<QPair<QString, QString>> form) const;
  QString clientId() const;

  Dependencies deps_;
};

// The PKCE challenge of a verifier: base64url of its SHA-256, without padding.
QByteArray pkceChallenge(const QByteArray& verifier);

// The text a failed sign-in shows, by its code.
QString googleSignInErrorMessage(const GoogleSignInError& error);

extern const Provider<std::shared_ptr<GoogleSignIn>> googleSignInProvider;

}  // namespace morvado
