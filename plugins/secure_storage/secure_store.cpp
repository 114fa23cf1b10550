/*
 * Keeps text entries in a JSON object on disk, with no copy in memory between calls. Lookups and
 * single-key changes load the whole file into a map first, and changes go back through save(),
 * which replaces the whole file. Failures are thrown as std::runtime_error, so callers must be
 * ready to catch them. A load and the save after it are separate steps with no lock around them,
 * so calls must not overlap.
 */
#include "secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace morvado::plugins {

QString SecureStore::defaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("Morvado/secure_storage.json"));
}

std::map<std::string, std::string> SecureStore::readAll() const {
  std::map<std::string, std::string> entries;
  QFile file(path_);
  // No file yet means nothing has been stored, so reading starts from an empty map.
  if (!file.exists()) return entries;
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The secure storage cannot be read.");
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  // A damaged file is an error, never an empty store that the next write would overwrite.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    throw std::runtime_error("The secure storage file is damaged.");
  }
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    entries.emplace(it.key().toStdString(), it.value().toString().toStdString());
  }
  return entries;
}

std::optional<std::string> SecureStore::read(const std::string& key) const {
  const auto entries = readAll();
  const auto found = entries.find(key);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

void SecureStore::write(const std::string& key, const std::string& value) {
  // Throws when the file is damaged or unreadable, so save() is not reached and the file stays as
  // it was.
  auto entries = readAll();
  entries[key] = value;
  save(entries);
}

void SecureStore::remove(const std::string& key) {
  auto entries = readAll();
  // Removing an unknown key leaves the disk alone, and does not create a file where there was
  // none.
  if (entries.erase(key) > 0) save(entries);
}

// Does not load the old entries first, so it also works when the file is damaged.
void SecureStore::removeAll() { save({}); }

void SecureStore::save(const std::map<std::string, std::string>& entries) {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) throw std::runtime_error("The secure storage folder cannot be made.");
  // The execute bit on a folder is what lets its owner enter it and reach the file.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QJsonObject object;
  for (const auto& [key, value] : entries) object.insert(QString::fromStdString(key), QString::fromStdString(value));
  // Writes go to a temporary file that takes the real name only at commit(). If an earlier step
  // fails, the temporary file is discarded and the previous store remains.
  QSaveFile file(path_);
  // The temporary file gets the user-only permissions before any secret is written into it.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
    throw std::runtime_error("The secure storage cannot be written.");
  }
}

}  // namespace morvado::plugins
