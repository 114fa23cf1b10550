// Preferences: the typed key-value store of user settings, one JSON file in the
// app's data folder. It is read once (load()); reads are then plain calls and
// every write replaces the file atomically on a background thread.
//
//   auto prefs = ref.read(preferencesProvider);
//   co_await prefs->load();
//   std::optional<bool> on = prefs->getBool("gst_enabled");   // throws PreferenceTypeError on another type
//   co_await prefs->setBool("gst_enabled", true);              // false when the file could not be written
//
// Values keep their type: bool, int, double, text, text list. A file that cannot
// be read is moved aside (nothing lost) and the store starts empty.
#pragma once

#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace morvado {

class PreferenceTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Preferences {
 public:
  using Value = std::variant<bool, qint64, double, QString, QStringList>;

  explicit Preferences(QString filePath);

  // Reads the file the first time; later calls return at once.
  Task<void> load();
  bool loaded() const { return loaded_.isCompleted(); }
  const QString& filePath() const { return filePath_; }

  bool containsKey(const QString& key) const { return values_.count(key) > 0; }
  QStringList keys() const;
  const std::map<QString, Value>& values() const { return values_; }

  // Empty when the key is absent. An int reads as a double.
  template <class T>
  std::optional<T> get(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const { return get<bool>(key); }
  std::optional<qint64> getInt(const QString& key) const { return get<qint64>(key); }
  std::optional<double> getDouble(const QString& key) const { return get<double>(key); }
  std::optional<QString> getString(const QString& key) const { return get<QString>(key); }
  std::optional<QStringList> getStringList(const QString& key) const { return get<QStringList>(key); }

  // Each resolves to whether the file was written. A value already stored, or a key already absent, is not
  // written again while the file is known to hold what the store holds.
  Task<bool> set(QString key, Value value);
  Task<bool> setBool(QString key, bool value) { return set(std::move(key), Value(value)); }
  Task<bool> setInt(QString key, qint64 value) { return set(std::move(key), Value(value)); }
  Task<bool> setDouble(QString key, double value) { return set(std::move(key), Value(value)); }
  Task<bool> setString(QString key, QString value) { return set(std::move(key), Value(std::move(value))); }
  Task<bool> setStringList(QString key, QStringList value) { return set(std::move(key), Value(std::move(value))); }
  Task<bool> remove(QString key);

  // A whole store's file with these values at `path` (a restore stages its settings so); throws when it cannot.
  Task<void> writeCopy(QString path, std::map<QString, Value> values);
  // Takes these values in place of its own without writing them (their file is being put in place), once every
  // write asked for before has been made.
  Task<void> takeValues(std::map<QString, Value> values);

 private:
  Task<bool> writeSnapshot();
  // No write is underway and the last one succeeded, so the file holds values_.
  bool fileHoldsValues() const;

  QString filePath_;
  std::map<QString, Value> values_;
  bool loadStarted_ = false;
  bool readOnly_ = false;
  // Shared with the writes in flight: a store that goes while one is underway is not read by its end.
  struct Writes {
    int underway = 0;
    bool behind = false;
  };
  std::shared_ptr<Writes> writes_ = std::make_shared<Writes>();
  Completer<void> loaded_;
  SerialWorker fileWorker_{"preferences"};
};

template <class T>
std::optional<T> Preferences::get(const QString& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  if (const T* value = std::get_if<T>(&found->second)) return *value;
  if constexpr (std::is_same_v<T, double>) {
    if (const qint64* whole = std::get_if<qint64>(&found->second)) return static_cast<double>(*whole);
  }
  throw PreferenceTypeError("Preference " + key.toStdString() + " holds another type");
}

}  // namespace morvado
