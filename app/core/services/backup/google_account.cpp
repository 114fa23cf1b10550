/*
 * Defines the app-wide provider, which builds the signed-in Google account's notifier when asked.
 */
#include "core/services/backup/google_account.h"

namespace morvado {

const StateNotifierProvider<GoogleAccountNotifier> googleAccountProvider{
    "googleAccountProvider", [](Ref&) { return std::make_shared<GoogleAccountNotifier>(); }};

}  // namespace morvado
