/*
 * Stores and restores a phone's link to its register in two places: the preference holds host,
 * port, shop and waiter as JSON, and the secure store holds the token. Loading needs both parts
 * and yields nothing when either is missing. A token still found in the preference is used and
 * moved over. Saving writes the token before the preference.
 */
#include "features/waiter/data/waiter_connection.h"

#include "core/logging/app_log.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <exception>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// A missing preference, one of another type, broken JSON and JSON that is no object all give the
// same result, none, so load() treats them as not paired.
std::optional<Json> storedConnectionObject(const Preferences& preferences) {
  try {
    const std::optional<QString> text = preferences.getString(QString::fromLatin1(WaiterConnection::kPreferenceKey));
    if (!text) return std::nullopt;
    Json json = Json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return json;
  } catch (const PreferenceTypeError&) {
    return std::nullopt;
  }
}

}  // namespace

Json WaiterConnection::toJson() const {
  Json json{{"host", host.toStdString()}, {"port", port}, {"shop", shop.toStdString()}};
  if (waiter) json["waiter"] = waiter->toStdString();
  return json;
}

WaiterConnection WaiterConnection::fromJson(const Json& json) {
  WaiterConnection connection;
  const std::optional<QString> host = readText(json, "host");
  if (!host) throw JsonFieldError("\"host\" is missing");
  connection.host = *host;
  connection.port = static_cast<quint16>(readInteger(json, "port").value_or(kDefaultPort));
  connection.shop = readText(json, "shop").value_or(QStringLiteral("Morvado"));
  connection.waiter = readText(json, "waiter");
  connection.token = readText(json, "token").value_or(QString());
  return connection;
}

// Works on a copy and leaves this connection as it was; passing none clears the waiter. Nothing is
// stored until the result is given to save().
WaiterConnection WaiterConnection::withWaiter(std::optional<QString> name) const {
  WaiterConnection copy = *this;
  copy.waiter = std::move(name);
  return copy;
}

Task<std::optional<WaiterConnection>> WaiterConnection::load(std::shared_ptr<Preferences> preferences,
                                                             std::shared_ptr<SecureStorage> secureStorage) {
  co_await preferences->load();
  const std::optional<Json> stored = storedConnectionObject(*preferences);
  if (!stored) co_return std::nullopt;
  std::optional<WaiterConnection> connection;
  try {
    connection = fromJson(*stored);
  } catch (const JsonFieldError&) {
    co_return std::nullopt;
  }
  const QString earlierToken = connection->token;
  std::optional<QString> secureToken;
  try {
    secureToken = co_await secureStorage->read(QString::fromLatin1(kTokenKey));
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("The waiter token could not be read: %1").arg(QString::fromUtf8(error.what())));
  }
  // The secure store wins over a token in the preference, and an empty stored token counts as
  // none.
  if (secureToken && !secureToken->isEmpty()) {
    connection->token = *secureToken;
    co_return connection;
  }
  if (earlierToken.isEmpty()) co_return std::nullopt;
  // The earlier form kept the token in the preference: move it where secrets belong.
  try {
    // The order matters: toJson() drops the token, so the preference may be rewritten only once
    // the secure write has succeeded. If that write throws, the preference still holds the token,
    // and the next load tries again. The connection is returned either way.
    co_await secureStorage->write(QString::fromLatin1(kTokenKey), earlierToken);
    co_await preferences->setString(QString::fromLatin1(kPreferenceKey), jsonText(connection->toJson()));
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("The waiter token could not be moved: %1").arg(QString::fromUtf8(error.what())));
  }
  co_return connection;
}

Task<void> WaiterConnection::save(std::shared_ptr<Preferences> preferences,
                                  std::shared_ptr<SecureStorage> secureStorage,
                                  std::optional<WaiterConnection> connection) {
  co_await preferences->load();
  if (!connection) {
    co_await secureStorage->remove(QString::fromLatin1(kTokenKey));
    co_await preferences->remove(QString::fromLatin1(kPreferenceKey));
    co_return;
  }
  // If the secure write throws, the preference is left untouched, so a new address is not stored
  // without its token.
  co_await secureStorage->write(QString::fromLatin1(kTokenKey), connection->token);
  co_await preferences->setString(QString::fromLatin1(kPreferenceKey), jsonText(connection->toJson()));
}

}  // namespace morvado
