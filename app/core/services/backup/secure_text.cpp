/*
 * Reads, writes and deletes single named texts in the platform's secure store over one plugin
 * channel. All three calls start from the same key argument, and empty text stands for no entry in
 * both directions. A plugin failure comes out of the task as an exception.
 */
#include "core/services/backup/secure_text.h"

#include "core/services/platform_channel.h"

namespace morvado {

namespace {

vitrail::EncodableMap secureStoreEntry(const QString& name) {
  vitrail::EncodableMap arguments;
  arguments.emplace("key", name.toStdString());
  return arguments;
}

}  // namespace

Task<QString> readSecureText(std::shared_ptr<PlatformMessenger> messenger, QString name) {
  const PlatformChannel store(std::move(messenger), "morvado/secure_storage");
  const vitrail::EncodableValue answer = co_await store.invokeMethod("read", vitrail::EncodableValue(secureStoreEntry(name)));
  const auto* text = answer.as<std::string>();
  // An answer that is not a string, such as null, reads as empty rather than failing.
  co_return text != nullptr ? QString::fromStdString(*text) : QString();
}

Task<void> writeSecureText(std::shared_ptr<PlatformMessenger> messenger, QString name, QString value) {
  const PlatformChannel store(std::move(messenger), "morvado/secure_storage");
  vitrail::EncodableMap arguments = secureStoreEntry(name);
  if (value.isEmpty()) {
    co_await store.invokeMethod("delete", vitrail::EncodableValue(std::move(arguments)));
  } else {
    arguments.emplace("value", value.toStdString());
    co_await store.invokeMethod("write", vitrail::EncodableValue(std::move(arguments)));
  }
}

}  // namespace morvado
