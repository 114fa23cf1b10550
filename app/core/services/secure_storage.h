// The platform's secure key-value store (on Linux a file only the user can
// read), reached through its plugin. For secrets only: tokens, never settings.
//
//   auto store = ref.read(secureStorageProvider);
//   std::optional<QString> token = co_await store->read("waiter_token");   // PlatformException when unreachable
//   co_await store->write("waiter_token", token);
#pragma once

#include "core/services/platform_messenger.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

class SecureStorage {
 public:
  explicit SecureStorage(std::shared_ptr<PlatformMessenger> messenger) : messenger_(std::move(messenger)) {}

  Task<std::optional<QString>> read(QString key) const;
  Task<void> write(QString key, QString value) const;
  Task<void> remove(QString key) const;

 private:
  std::shared_ptr<PlatformMessenger> messenger_;
};

extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;

}  // namespace morvado
