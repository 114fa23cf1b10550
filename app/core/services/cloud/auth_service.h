// AuthService: the register's cloud sign-in (over the "morvado/cloud_auth"
// plugin) and the shop's company id in the maker's cloud (the preference
// `company_id`). The register signs in with a custom token the maker's cloud
// issues for the shop; there is no password.
//
//   auto auth = container.read(authServiceProvider);
//   std::optional<CloudUser> user = co_await auth->signInWithCustomToken(token);   // none when refused
//   QString token = co_await auth->idToken();   // empty while nobody is signed in
//   subscription_ = container.listen(authStateProvider, [](const AsyncValue<std::optional<CloudUser>>&) {...});
//
// Tokens are never logged or shown; only the maker's API client sends the ID token.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/services/platform_channel.h"
#include "core/services/platform_messenger.h"
#include "core/utils/lifetime.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

struct CloudUser {
  QString uid;
  QString email;
  QString displayName;
  QString photoUrl;  // empty: the user has no photo

  bool operator==(const CloudUser&) const = default;
};

class AuthService {
 public:
  static inline const QString kCompanyIdKey = QStringLiteral("company_id");

  AuthService(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Preferences> preferences);

  Task<std::optional<QString>> getCompanyId() const;
  // Throws when the preference could not be written.
  Task<void> saveCompanyId(QString companyId) const;

  // Any refusal (a bad or expired token, no network) gives none and leaves an earlier sign-in as it was.
  Task<std::optional<CloudUser>> signInWithCustomToken(QString token);
  // Signs out, then forgets the company id; a failed sign-out throws and keeps it.
  Task<void> signOut();

  // As last heard from the plugin; none until its first answer.
  const std::optional<CloudUser>& currentUser() const { return user_; }
  // The signed-in user's ID token, renewed by the plugin only when it is about to expire; empty while signed out.
  Task<QString> idToken() const;

  // The sign-in state: the current one as soon as it is known, then each sign-in and sign-out.
  Stream<std::optional<CloudUser>> userChanges() const;

 private:
  static Task<void> askCurrentUser(AuthService* self, LifetimeWatch watch);
  static Task<std::optional<QString>> readCompanyId(std::shared_ptr<Preferences> preferences);
  static Task<void> writeCompanyId(std::shared_ptr<Preferences> preferences, QString companyId);
  static Task<void> forgetCompanyId(std::shared_ptr<Preferences> preferences);
  void heard(std::optional<CloudUser> user);

  PlatformChannel channel_;
  std::shared_ptr<Preferences> preferences_;
  std::optional<CloudUser> user_;
  bool known_ = false;
  Broadcaster<std::optional<CloudUser>> changes_;
  Subscription events_;
  Lifetime lifetime_;
};

extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;

extern const StreamProvider<std::optional<CloudUser>> authStateProvider;

}  // namespace morvado
