/*
 * Carries values between the in-memory map and a JSON file. Changing calls first wait for load(),
 * alter the map, then queue a full copy of it on fileWorker_, so the newest copy is written last.
 * Disk work sees only copied paths and values; the map and the flags stay with the coroutines.
 * Writes tells later calls whether a write can be skipped, and readOnly_ keeps changes from being
 * written over a file that could be neither read nor moved.
 */
#include "core/utils/preferences.h"

#include "core/logging/app_log.h"
#include "core/utils/atomic_file.h"
#include "core/utils/owner_only_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cmath>

namespace morvado {

namespace {

using Values = std::map<QString, Preferences::Value>;

struct LoadOutcome {
  Values values;
  QString setAsidePath;        // where an unreadable file was moved
  bool unreadableStuck = false;  // unreadable and could not be moved: never overwrite it
};

// The integer test comes before the float test so that numbers keep their type: 3 loads as qint64
// and 3.0 as double. Null, an object or a list with a non-text item gives nullopt; an empty array
// gives an empty list.
std::optional<Preferences::Value> valueFromJson(const nlohmann::json& json) {
  if (json.is_boolean()) return Preferences::Value(json.get<bool>());
  if (json.is_number_integer()) return Preferences::Value(json.get<qint64>());
  if (json.is_number_float()) return Preferences::Value(json.get<double>());
  if (json.is_string()) return Preferences::Value(QString::fromStdString(json.get<std::string>()));
  if (json.is_array()) {
    QStringList list;
    for (const auto& item : json) {
      if (!item.is_string()) return std::nullopt;
      list << QString::fromStdString(item.get<std::string>());
    }
    return Preferences::Value(list);
  }
  return std::nullopt;
}

nlohmann::json valueToJson(const Preferences::Value& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, QString>) {
          return v.toStdString();
        } else if constexpr (std::is_same_v<V, QStringList>) {
          nlohmann::json list = nlohmann::json::array();
          for (const QString& item : v) list.push_back(item.toStdString());
          return list;
        } else {
          return v;
        }
      },
      value);
}

std::optional<Values> parse(const QByteArray& bytes) {
  // With exceptions off, broken or empty text gives a discarded value, which is not an object and
  // so ends in nullopt.
  const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  Values values;
  for (const auto& [key, item] : json.items()) {
    auto value = valueFromJson(item);
    // One value of an unsupported kind refuses the whole file, so it is set aside intact rather
    // than rewritten later without that entry.
    if (!value) return std::nullopt;
    values.emplace(QString::fromStdString(key), std::move(*value));
  }
  return values;
}

// Runs on a background thread.
LoadOutcome readFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (file.open(QIODevice::ReadOnly)) {
    if (auto values = parse(file.readAll())) return {std::move(*values), {}, false};
    file.close();
  }
  const QString aside =
      path + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // QFile::rename() does not overwrite, so a file set aside within the same second stays and this
  // one counts as stuck.
  if (!QFile::rename(path, aside)) return {{}, {}, true};
  return {{}, aside, false};
}

// Runs on the file thread.
bool writeFile(const QString& path, const Values& values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) json[key.toStdString()] = valueToJson(value);
  makeOwnerOnlyFolder(QFileInfo(path).absolutePath());
  try {
    writeFileAtomically(path, QByteArray::fromStdString(json.dump(2)));
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

Preferences::Preferences(QString filePath) : filePath_(std::move(filePath)) {}

QStringList Preferences::keys() const {
  QStringList result;
  for (const auto& [key, value] : values_) result << key;
  return result;
}

Task<void> Preferences::load() {
  if (!loadStarted_) {
    // Set before the first suspension, so a second caller skips the reading and waits on loaded_
    // below.
    loadStarted_ = true;
    const QString path = filePath_;
    Task<LoadOutcome> reading = runInBackground([path] { return readFile(path); });
    LoadOutcome outcome = co_await std::move(reading);
    if (!outcome.setAsidePath.isEmpty()) {
      AppLog::w(QStringLiteral("Preferences file could not be read; starting on defaults. It is kept as ") +
                outcome.setAsidePath);
    }
    if (outcome.unreadableStuck) {
      AppLog::w(QStringLiteral("Preferences file could not be read or moved aside; changes stay unsaved: ") + path);
    }
    readOnly_ = outcome.unreadableStuck;
    values_ = std::move(outcome.values);
    loaded_.complete();
  }
  co_await loaded_.task();
}

Task<bool> Preferences::set(QString key, Value value) {
  co_await load();
  // JSON has no NaN or infinity: the library would write null, which valueFromJson() refuses, and
  // the next load would set the whole file aside.
  if (const double* number = std::get_if<double>(&value); number != nullptr && !std::isfinite(*number)) {
    AppLog::w(QStringLiteral("Preference ") + key + QStringLiteral(" not stored: the number is not finite"));
    co_return false;
  }
  auto found = values_.find(key);
  if (found != values_.end() && found->second == value && fileHoldsValues()) co_return true;
  // The map keeps the new value even when the write fails; setting it again then retries, as
  // fileHoldsValues() is false.
  values_[key] = std::move(value);
  co_return co_await writeSnapshot();
}

Task<bool> Preferences::remove(QString key) {
  co_await load();
  if (!values_.contains(key) && fileHoldsValues()) co_return true;
  values_.erase(key);
  co_return co_await writeSnapshot();
}

bool Preferences::fileHoldsValues() const {
  return !readOnly_ && writes_->underway == 0 && !writes_->behind;
}

Task<void> Preferences::writeCopy(QString path, std::map<QString, Value> values) {
  Task<bool> writing = fileWorker_.run([path, values = std::move(values)] { return writeFile(path, values); });
  if (!co_await std::move(writing)) {
    throw std::runtime_error(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(path)).toStdString());
  }
}

Task<void> Preferences::takeValues(std::map<QString, Value> values) {
  co_await load();
  // Every set() from now on writes these; the writes queued before carry the old ones and go first.
  values_ = std::move(values);
  const std::shared_ptr<Writes> writes = writes_;
  // The empty job below ends only after the writes queued before it. Counting it as underway keeps
  // a set() made meanwhile from skipping its write while the file may still receive old values.
  ++writes->underway;
  Task<bool> queued = fileWorker_.run([] { return true; });
  co_await std::move(queued);
  --writes->underway;
}

Task<bool> Preferences::writeSnapshot() {
  if (readOnly_) co_return false;
  const QString path = filePath_;
  // Held by this coroutine, so the lines after the wait touch the shared counters and not the
  // store's members, which may be gone by then.
  const std::shared_ptr<Writes> writes = writes_;
  ++writes->underway;
  Task<bool> writing = fileWorker_.run([path, snapshot = values_] { return writeFile(path, snapshot); });
  const bool written = co_await std::move(writing);
  --writes->underway;
  writes->behind = !written;
  if (!written) AppLog::w(QStringLiteral("Preferences file could not be written: ") + path);
  co_return written;
}

}  // namespace morvado
