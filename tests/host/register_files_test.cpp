// The real register, started from an account whose umask lets others read
// what it makes (022): the files it writes are its owner's alone.
#include "host_run.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace morvado {
namespace {

unsigned modeOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
  return status.st_mode & 0777U;
}

TEST(RegisterFiles, TheDatabaseItsWalAndShmAreTheOwnersAlone) {
  QTemporaryDir home;
  ASSERT_TRUE(testing::HostRun::chooseRetailShop(home.path()));
  QProcess program;
  program.setProcessEnvironment(testing::HostRun::headlessEnvironment(home.path(), QStringLiteral("offscreen")));
  program.setProcessChannelMode(QProcess::MergedChannels);
  const mode_t previous = ::umask(022);
  program.start(testing::HostRun::realProgram());
  ::umask(previous);
  ASSERT_TRUE(program.waitForStarted());

  // The first start makes the database and its schema, so the write-ahead log and its index are there while it runs.
  const QString database = QDir(home.path()).filePath("Documents/cartello.sqlite");
  testing::waitUntil(
      [&] {
        return (QFileInfo::exists(database + "-wal") && QFileInfo::exists(database + "-shm")) ||
               program.state() == QProcess::NotRunning;
      },
      60000);
  ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    EXPECT_EQ(modeOf(database + suffix), 0600U) << suffix;
  }
  program.kill();
  program.waitForFinished();
}

}  // namespace
}  // namespace morvado
