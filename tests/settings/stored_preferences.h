// The preferences file of a test folder: written before the register starts,
// read back as a restarted register would, or made impossible to write.
#pragma once

#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvado::testing {

inline void writePreferencesFile(const TempAppFolder& folder, const QByteArray& json) {
  QFile file(folder.preferencesFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(json);
}

inline QByteArray preferencesFileText(const TempAppFolder& folder) {
  QFile file(folder.preferencesFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline nlohmann::json preferencesFileJson(const TempAppFolder& folder) {
  const QByteArray text = preferencesFileText(folder);
  return text.isEmpty() ? nlohmann::json::object() : nlohmann::json::parse(text.toStdString());
}

// The store as the next start of the register reads it.
inline std::shared_ptr<Preferences> reopenedPreferences(const TempAppFolder& folder) {
  auto preferences = std::make_shared<Preferences>(folder.preferencesFile());
  runTaskToCompletion(preferences->load());
  return preferences;
}

// A store whose every write fails: its folder would have to be made inside a plain file.
inline std::shared_ptr<Preferences> unwritablePreferences(const TempAppFolder& folder) {
  const QString blocker = QDir(folder.path()).filePath(QStringLiteral("not-a-folder"));
  QFile file(blocker);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  return std::make_shared<Preferences>(QDir(blocker).filePath(QStringLiteral("preferences.json")));
}

// A preferences file whose first read waits until the test lets it go, so that
// what happens while the register is still loading its settings can be shown.
// It is a named pipe: the store's read blocks until release() writes into it.
class HeldPreferencesFile {
 public:
  explicit HeldPreferencesFile(const TempAppFolder& folder) : path_(folder.preferencesFile().toLocal8Bit()) {
    EXPECT_EQ(mkfifo(path_.constData(), 0600), 0);
  }
  ~HeldPreferencesFile() {
    if (!writer_.joinable()) release("{}");
    writer_.join();
  }
  HeldPreferencesFile(const HeldPreferencesFile&) = delete;
  HeldPreferencesFile& operator=(const HeldPreferencesFile&) = delete;

  // Lets the waiting read see `json`. Once the read has the pipe open, a plain
  // file with the same text takes its place, so later reads never block.
  void release(QByteArray json) {
    writer_ = std::thread([path = path_, json] {
      const int pipe = ::open(path.constData(), O_WRONLY);
      if (pipe < 0) return;
      const QByteArray plain = path + ".released";
      if (const int file = ::open(plain.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600); file >= 0) {
        writeAll(file, json);
        ::close(file);
        ::rename(plain.constData(), path.constData());
      }
      writeAll(pipe, json);
      ::close(pipe);
    });
  }

 private:
  static void writeAll(int descriptor, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t written = ::write(descriptor, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
      if (written <= 0) return;
      done += written;
    }
  }

  QByteArray path_;
  std::thread writer_;
};

}  // namespace morvado::testing
