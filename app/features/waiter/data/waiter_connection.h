// What a waiter phone keeps about its register: the address and shop in the
// preference "waiter_connection_v1", the device token in the secure store.
//
//   std::optional<WaiterConnection> saved = co_await WaiterConnection::load(preferences, secureStorage);
//   co_await WaiterConnection::save(preferences, secureStorage, saved->withWaiter(QStringLiteral("Ravi")));
#pragma once

#include "core/services/secure_storage.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

struct WaiterConnection {
  static constexpr const char* kPreferenceKey = "waiter_connection_v1";
  static constexpr const char* kTokenKey = "waiter_token";
  static constexpr quint16 kDefaultPort = 8737;

  QString host;
  quint16 port = kDefaultPort;
  QString token;
  QString shop = QStringLiteral("Morvado");
  std::optional<QString> waiter;

  // Without the token: it never goes into the preferences.
  nlohmann::ordered_json toJson() const;
  // The preference object (token left empty; an earlier form's "token" is taken); JsonFieldError without "host".
  static WaiterConnection fromJson(const nlohmann::ordered_json& json);
  WaiterConnection withWaiter(std::optional<QString> name) const;

  // None when nothing readable is stored or no token is found; an earlier form's token moves to the secure store.
  static Task<std::optional<WaiterConnection>> load(std::shared_ptr<Preferences> preferences,
                                                    std::shared_ptr<SecureStorage> secureStorage);
  // None removes both parts.
  static Task<void> save(std::shared_ptr<Preferences> preferences, std::shared_ptr<SecureStorage> secureStorage,
                         std::optional<WaiterConnection> connection);

  bool operator==(const WaiterConnection&) const = default;
};

}  // namespace morvado
