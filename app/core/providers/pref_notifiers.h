// Holders of one setting each, kept under one preference key. The state starts
// at the default and becomes the stored value once it is read; set() changes
// it at once and stores it. A set() made before the stored value arrives wins.
// Failures of the store are swallowed: a value of another type under the key
// leaves the default, a failed write keeps the new value for this run.
//
//   const StateNotifierProvider<PrefStringNotifier> invoicePrefixProvider{
//       "invoicePrefixProvider", [](Ref& ref) {
//         return std::make_shared<PrefStringNotifier>("gst_invoice_prefix", "INV", ref.read(preferencesProvider));
//       }};
#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>

namespace morvado {

template <class T>
class PrefValueNotifier : public StateNotifier<T> {
 public:
  PrefValueNotifier(QString key, T defaultValue, std::shared_ptr<Preferences> preferences)
      : StateNotifier<T>(defaultValue),
        key_(std::move(key)),
        defaultValue_(std::move(defaultValue)),
        preferences_(std::move(preferences)) {
    spawn(loadStored(this, this->lifetimeWatch()));
  }

  const QString& key() const { return key_; }

  Task<void> set(T value) {
    setCalled_ = true;
    this->setState(value);
    auto preferences = preferences_;
    try {
      co_await preferences->set(key_, Preferences::Value(std::move(value)));
    } catch (...) {
      // The value stays for this run.
    }
  }

 private:
  static Task<void> loadStored(PrefValueNotifier* self, LifetimeWatch alive) {
    auto preferences = self->preferences_;
    try {
      co_await preferences->load();
      if (!alive.alive() || self->setCalled_) co_return;
      self->setState(preferences->template get<T>(self->key_).value_or(self->defaultValue_));
    } catch (...) {
      // A failed read leaves the default.
    }
  }

  QString key_;
  T defaultValue_;
  std::shared_ptr<Preferences> preferences_;
  bool setCalled_ = false;
};

using PrefBoolNotifier = PrefValueNotifier<bool>;
using PrefDoubleNotifier = PrefValueNotifier<double>;
using PrefStringNotifier = PrefValueNotifier<QString>;

}  // namespace morvado
