// Secure key-value storage. File work runs on the plugin's one worker, in the
// order the calls came.
//
//   write {key, value}   read {key} -> text or null   containsKey {key} -> bool
//   delete {key}         readAll -> {key: value}      deleteAll
#include "secure_storage/secure_storage_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"
#include "secure_store.h"

#include <QThreadPool>

#include <exception>
#include <memory>

namespace {

using morvado::plugins::SecureStore;

// Runs on the worker thread. In each branch the store does its work before the result is answered,
// so when the store throws, nothing has been answered yet and the caller's catch can still send
// the error.
void answer(SecureStore& store, const vitrail::MethodCall& call, vitrail::MethodResult& result) {
  const std::string key = vitrail::textValue(call.arguments, "key");
  const bool needsKey = call.method != "readAll" && call.method != "deleteAll";
  if (needsKey && key.empty()) return result.error("invalid-arguments", "A key is needed.");
  if (call.method == "write") {
    const vitrail::EncodableValue* value = vitrail::findValue(call.arguments, "value");
    const auto* text = value != nullptr ? value->as<std::string>() : nullptr;
    // A value that is missing or not text deletes the key, so writing null has the same effect as
    // "delete".
    if (text == nullptr) {
      store.remove(key);
    } else {
      store.write(key, *text);
    }
    result.success();
  } else if (call.method == "read") {
    const auto value = store.read(key);
    // An absent key is answered with null, not with an error.
    result.success(value ? vitrail::EncodableValue(*value) : vitrail::EncodableValue());
  } else if (call.method == "containsKey") {
    result.success(store.read(key).has_value());
  } else if (call.method == "delete") {
    store.remove(key);
    result.success();
  } else if (call.method == "readAll") {
    vitrail::EncodableMap entries;
    for (const auto& [name, value] : store.readAll()) entries.emplace(name, value);
    result.success(entries);
  } else if (call.method == "deleteAll") {
    store.removeAll();
    result.success();
  } else {
    result.notImplemented();
  }
}

// Takes calls from the channel and queues each one for the worker. The channel is declared last,
// so the store and the worker exist before its handler can use them, and it is the first member to
// be destroyed.
class SecureStoragePlugin : public vitrail::Plugin {
 public:
  explicit SecureStoragePlugin(VitrailDesktopPluginRegistrarRef registrar)
      : store_(std::make_shared<SecureStore>(SecureStore::defaultPath())),
        channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/secure_storage",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   std::shared_ptr<SecureStore> store = store_;
                   // The task runs after this handler may have returned, so it holds its own copy
                   // of the call and shares ownership of the store and the result.
                   worker_.start([store, call, result] {
                     try {
                       answer(*store, call, *result);
                     } catch (const std::exception& error) {
                       // An exception leaving a pool thread would end the program, so a store
                       // failure becomes an error answer here.
                       result->error("storage-error", error.what());
                     }
                   });
                 }) {
    // One thread keeps the calls in order and the store consistent, because a write loads the
    // whole file, changes it and saves it. If two ran at once on an empty store, one adding "a"
    // and one adding "b", the later save would drop the other's entry.
    worker_.setMaxThreadCount(1);
  }

  // Blocks until the queued calls have run, so a write already taken from the app is not dropped
  // at shutdown.
  ~SecureStoragePlugin() override { worker_.waitForDone(); }

 private:
  std::shared_ptr<SecureStore> store_;
  QThreadPool worker_;
  vitrail::MethodChannel channel_;
};

}  // namespace

void SecureStoragePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<SecureStoragePlugin>(registrar));
}
