/*
 * Tests the secure storage channel against a real file in a temporary data folder. The fixture
 * redirects the user's data home before it builds the engine, then calls the channel and inspects
 * the file, its permissions and its contents directly. Each test gets a new folder and engine, so
 * no stored value carries over.
 */
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "running_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace morvado {
namespace {

using vitrail::EncodableMap;
using vitrail::EncodableValue;

// A null value is left out of the map altogether, so one helper serves read, delete and
// containsKey as well as write.
EncodableValue keyed(const char* key, EncodableValue value = {}) {
  EncodableMap arguments;
  arguments.emplace("key", key);
  if (!value.isNull()) arguments.emplace("value", std::move(value));
  return arguments;
}

// Gives the permission bits alone, without the file type. A path that cannot be examined gives -1,
// which equals no mode, so a missing file fails the comparison.
int modeOf(const QString& path) {
  struct stat status {};
  if (stat(QFile::encodeName(path).constData(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 0777);
}

// The user's data folder of the test, in place before the plugin is made.
struct TemporaryDataHome {
  TemporaryDataHome() { qputenv("XDG_DATA_HOME", folder.path().toUtf8()); }
  ~TemporaryDataHome() { qunsetenv("XDG_DATA_HOME"); }
  QString filePath(const QString& name) const { return folder.filePath(name); }
  QTemporaryDir folder;
};

class SecureStorage : public ::testing::Test {
 protected:

  QString storeFile() const { return home_.filePath("Morvado/secure_storage.json"); }
  EncodableValue call(const char* method, EncodableValue arguments = {}) {
    return runTaskToCompletion(channel_.invokeMethod(method, std::move(arguments)));
  }

  // Must stay ahead of engine_: the environment variable is then set before the engine exists, and
  // the folder is removed only after the engine has gone.
  TemporaryDataHome home_;
  testing::RunningEngine engine_;
  PlatformChannel channel_{engine_.messenger(), "morvado/secure_storage"};
};

TEST_F(SecureStorage, KeepsValuesInAFileOnlyTheUserCanRead) {
  call("write", keyed("drive_token", "secret-1"));
  call("write", keyed("other", "two"));
  EXPECT_TRUE(call("read", keyed("drive_token")) == EncodableValue("secret-1"));
  EXPECT_TRUE(call("containsKey", keyed("other")) == EncodableValue(true));
  call("delete", keyed("other"));
  // Reading a deleted key answers null and is not an error.
  EXPECT_TRUE(call("read", keyed("other")).isNull());
  // Kept in a variable because the map pointer below points into it.
  const EncodableValue everything = call("readAll");
  const auto* all = everything.as<EncodableMap>();
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->size(), 1u);

  EXPECT_EQ(modeOf(storeFile()), 0600);
  // The folder is closed to others too, not just the file inside it.
  EXPECT_EQ(modeOf(QFileInfo(storeFile()).absolutePath()), 0700);
}

TEST_F(SecureStorage, RefusesADamagedFileAndLeavesItAsItWas) {
  // Opening a QFile for writing does not create missing folders, so the path is made first.
  QDir().mkpath(QFileInfo(storeFile()).absolutePath());
  QFile damaged(storeFile());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{not json");
  damaged.close();
  try {
    // A write has to notice the damage as well; starting afresh would destroy whatever could still
    // be recovered from the file.
    call("write", keyed("drive_token", "secret"));
    FAIL() << "a damaged store was written over";
  } catch (const PlatformException& error) {
    EXPECT_EQ(error.code(), "storage-error");
    EXPECT_STREQ(error.what(), "The secure storage file is damaged.");
  }
  // Read back from disk to show that the refused write changed nothing.
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  EXPECT_EQ(damaged.readAll(), "{not json");
}

TEST_F(SecureStorage, AsksForAKey) {
  EXPECT_THROW(call("read", EncodableMap()), PlatformException);
}

}  // namespace
}  // namespace morvado
