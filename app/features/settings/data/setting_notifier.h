// SettingNotifier<T>: the settings holders of the settings sections, one
// preference key each. Unlike the generic holders of pref_notifiers.h, a
// setter writes first and then sets the state (also when the write fails, so
// the change shows for this run); clamps belong in the setter, never in the
// load, so a stored value always loads unchanged. A failed load shows the default.
//
//   class EndFeedLinesNotifier : public SettingNotifier<int> {
//    public:
//     explicit EndFeedLinesNotifier(std::shared_ptr<Preferences> p)
//         : SettingNotifier("receipt_end_feed_lines", 5, std::move(p)) {}
//     Task<void> set(int lines) { return store(std::clamp(lines, 0, 15)); }
//   };
//
// SettingFormat<T> says how a T is kept under its key; an enumeration adds its own.
#pragma once

#include "core/logging/app_log.h"
#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

template <class T>
struct SettingFormat;

template <>
struct SettingFormat<bool> {
  static std::optional<bool> read(const Preferences& preferences, const QString& key) {
    return preferences.getBool(key);
  }
  static Preferences::Value stored(bool value) { return Preferences::Value(value); }
};

template <>
struct SettingFormat<int> {
  // Throws PreferenceTypeError for a number that is no int.
  static std::optional<int> read(const Preferences& preferences, const QString& key);
  static Preferences::Value stored(int value) { return Preferences::Value(qint64{value}); }
};

// Whether a missing key is written with the default when the holder loads.
enum class StoreDefault { no, whenAbsent };

template <class T>
class SettingNotifier : public StateNotifier<T> {
 public:
  SettingNotifier(QString key, T defaultValue, std::shared_ptr<Preferences> preferences,
                  StoreDefault storeDefault = StoreDefault::no)
      : StateNotifier<T>(defaultValue),
        key_(std::move(key)),
        defaultValue_(defaultValue),
        preferences_(std::move(preferences)) {
    spawn(load(this, this->lifetimeWatch(), storeDefault));
  }

  const QString& key() const { return key_; }

 protected:
  // Writes the value, then shows it.
  Task<void> store(T value) { return write(this, this->lifetimeWatch(), std::move(value)); }

 private:
  static Task<void> load(SettingNotifier* self, LifetimeWatch alive, StoreDefault storeDefault) {
    auto preferences = self->preferences_;
    const QString key = self->key_;
    const T defaultValue = self->defaultValue_;
    T value = defaultValue;
    try {
      co_await preferences->load();
      if (std::optional<T> stored = SettingFormat<T>::read(*preferences, key)) {
        value = *stored;
      } else if (storeDefault == StoreDefault::whenAbsent) {
        co_await preferences->set(key, SettingFormat<T>::stored(defaultValue));
      }
    } catch (...) {
      AppLog::w(QStringLiteral("Setting ") + key + QStringLiteral(" could not be read; the default applies"),
                std::current_exception());
      value = defaultValue;
    }
    if (alive.alive()) self->setState(value);
  }

  static Task<void> write(SettingNotifier* self, LifetimeWatch alive, T value) {
    auto preferences = self->preferences_;
    const QString key = self->key_;
    try {
      co_await preferences->set(key, SettingFormat<T>::stored(value));
    } catch (...) {
      AppLog::w(QStringLiteral("Setting ") + key + QStringLiteral(" could not be stored"), std::current_exception());
    }
    if (alive.alive()) self->setState(value);
  }

  QString key_;
  T defaultValue_;
  std::shared_ptr<Preferences> preferences_;
};

// An on/off setting.
class EnabledSettingNotifier : public SettingNotifier<bool> {
 public:
  using SettingNotifier<bool>::SettingNotifier;
  Task<void> setEnabled(bool enabled) { return store(enabled); }
};

}  // namespace morvado
