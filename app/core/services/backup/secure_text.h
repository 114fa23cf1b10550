// Secrets of the register (the shop's cloud account key that signs requests to
// the maker's backup API, the Google refresh token) live in the secure store
// (plugin "morvado/secure_storage"), never in the preferences, so no backup
// carries them and no log shows them.
//
//   QString key = co_await readSecureText(messenger, kCloudAccountKeyName);   // empty: none set
#pragma once

#include "core/services/platform_messenger.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>

namespace morvado {

inline constexpr char kCloudAccountKeyName[] = "cloud_account_key";

Task<QString> readSecureText(std::shared_ptr<PlatformMessenger> messenger, QString name);
// An empty value removes the entry.
Task<void> writeSecureText(std::shared_ptr<PlatformMessenger> messenger, QString name, QString value);

}  // namespace morvado
