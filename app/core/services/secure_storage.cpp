/*
 * Passes reads, writes and deletes of secrets to the native plugin. Each call builds its own
 * PlatformChannel over the shared messenger and sends a map holding "key", and for a write also
 * "value". Text crosses as UTF-8 both ways. A PlatformException raised by the call passes through
 * to whoever awaits the task.
 */
#include "core/services/secure_storage.h"

#include "core/services/platform_channel.h"

namespace morvado {

namespace {

constexpr const char* kSecureStorageChannel = "morvado/secure_storage";

vitrail::EncodableValue keyArguments(const QString& key) {
  return vitrail::EncodableValue(vitrail::EncodableMap{{"key", key.toStdString()}});
}

}  // namespace

Task<std::optional<QString>> SecureStorage::read(QString key) const {
  PlatformChannel channel(messenger_, kSecureStorageChannel);
  const vitrail::EncodableValue value = co_await channel.invokeMethod("read", keyArguments(key));
  // An answer that is not a string, a null one included, reads as nullopt; a stored empty string
  // still comes back as a value.
  if (const auto* text = value.as<std::string>()) co_return QString::fromStdString(*text);
  co_return std::nullopt;
}

Task<void> SecureStorage::write(QString key, QString value) const {
  PlatformChannel channel(messenger_, kSecureStorageChannel);
  co_await channel.invokeMethod(
      "write", vitrail::EncodableValue(vitrail::EncodableMap{{"key", key.toStdString()}, {"value", value.toStdString()}}));
}

Task<void> SecureStorage::remove(QString key) const {
  PlatformChannel channel(messenger_, kSecureStorageChannel);
  co_await channel.invokeMethod("delete", keyArguments(key));
}

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider{
    "secureStorageProvider",
    [](Ref& ref) { return std::make_shared<SecureStorage>(ref.read(platformMessengerProvider)); }};

}  // namespace morvado
