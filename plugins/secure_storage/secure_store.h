// The secure key-value store: one JSON file that only the user can read,
// written whole and atomically. Used from one worker thread at a time.
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>

namespace morvado::plugins {

class SecureStore {
 public:
  explicit SecureStore(QString path) : path_(std::move(path)) {}

  // The default file in the user's data folder.
  static QString defaultPath();

  std::map<std::string, std::string> readAll() const;
  std::optional<std::string> read(const std::string& key) const;
  void write(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  void removeAll();

 private:
  void save(const std::map<std::string, std::string>& entries);

  QString path_;
};

}  // namespace morvado::plugins
