// The Google account the owner signed in with for Drive backups, or none.
// Only the sign-in and the sign-out change it; the Backup & Sync panel watches it.
//
//   std::optional<GoogleAccount> account = container.notifier(googleAccountProvider)->state();
#pragma once

#include "core/providers/state_notifier.h"

#include <QString>

#include <optional>

namespace morvado {

struct GoogleAccount {
  QString email;
  QString accessToken;  // held in memory only, never logged or shown

  bool operator==(const GoogleAccount&) const = default;
};

class GoogleAccountNotifier : public StateNotifier<std::optional<GoogleAccount>> {
 public:
  GoogleAccountNotifier() : StateNotifier<std::optional<GoogleAccount>>(std::nullopt) {}
  void signedIn(std::optional<GoogleAccount> account) { setState(std::move(account)); }
};

extern const StateNotifierProvider<GoogleAccountNotifier> googleAccountProvider;

}  // namespace morvado
