// The real program under a virtual X display: its window, its exit codes and
// what reaches the app's entry.
#include "host_run.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::HostRun;
using testing::VirtualDisplay;

struct DpiCase {
  const char* name;
  const char* scale;  // the screen's scale as the desktop tells Qt; 1.5 is 144 DPI
  QRect expected;
};

class MainWindowAtDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(MainWindowAtDpi, IsOneWindowCreatedAtTheScaledPlaceAndSize) {
  VirtualDisplay display;
  HostRun run(display, HostRun::realProgram());
  run.environment().insert("QT_SCREEN_SCALE_FACTORS", GetParam().scale);
  run.start();
  const auto window = run.waitForWindow();
  ASSERT_TRUE(window.has_value()) << run.output().toStdString();
  EXPECT_EQ(display.visibleWindowsNamed("Morvado").size(), 1u);
  EXPECT_EQ(display.outerGeometry(*window), GetParam().expected);
  ASSERT_TRUE(display.closeLikeAUser(*window));
  EXPECT_EQ(run.waitForExit(), 0) << run.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dpi, MainWindowAtDpi,
                         ::testing::Values(DpiCase{"At96", "1", QRect(10, 10, 1200, 700)},
                                           DpiCase{"At144", "1.5", QRect(15, 15, 1800, 1050)}),
                         [](const ::testing::TestParamInfo<DpiCase>& info) { return info.param.name; });

// A shop's small screen: the window keeps its place and is cut to what the screen has.
TEST(MainWindow, OnAScreenOf1024x600OpensNoLargerThanTheScreen) {
  VirtualDisplay display({1024, 600});
  HostRun run(display, HostRun::realProgram());
  run.environment().insert("QT_SCREEN_SCALE_FACTORS", "1");
  run.start();
  const auto window = run.waitForWindow();
  ASSERT_TRUE(window.has_value()) << run.output().toStdString();
  EXPECT_EQ(display.outerGeometry(*window), QRect(10, 10, 1014, 590));
  ASSERT_TRUE(display.closeLikeAUser(*window));
  EXPECT_EQ(run.waitForExit(), 0) << run.output().toStdString();
}

TEST(MainWindow, ShowsNothingBeforeTheAppsFirstFrame) {
  VirtualDisplay display;
  QTemporaryDir folder;
  HostRun run(display, HostRun::installWithProbeApp(folder.path()));
  const QString marker = folder.filePath("content-shown");
  run.environment().insert("PROBE_ROOT_DELAY_MS", "1500");
  run.environment().insert("PROBE_ROOT_FILE", marker);
  run.start();
  bool sawRunningWithoutWindow = false;
  std::optional<QString> window;
  while (!window && run.running()) {
    window = display.findVisibleWindow("Morvado");
    if (window) {
      EXPECT_TRUE(QFile::exists(marker)) << "the window was mapped before the app had content";
    } else if (!QFile::exists(marker)) {
      sawRunningWithoutWindow = true;
    }
    QTest::qWait(20);
  }
  ASSERT_TRUE(window.has_value()) << run.output().toStdString();
  EXPECT_TRUE(sawRunningWithoutWindow);
  ASSERT_TRUE(display.closeLikeAUser(*window));
  EXPECT_EQ(run.waitForExit(), 0);
}

TEST(MainWindow, PassesTheArgumentsToTheAppsEntryAsUtf8) {
  VirtualDisplay display;
  QTemporaryDir folder;
  HostRun run(display, HostRun::installWithProbeApp(folder.path()));
  const QString received = folder.filePath("arguments.txt");
  run.environment().insert("PROBE_ARGUMENTS_FILE", received);
  run.start({"first", "second one", "₹ café"});
  const auto window = run.waitForWindow();
  ASSERT_TRUE(window.has_value()) << run.output().toStdString();
  QFile file(received);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QString("first\nsecond one\n₹ café\n"));
  ASSERT_TRUE(display.closeLikeAUser(*window));
  EXPECT_EQ(run.waitForExit(), 0);
}

// The app that asked to be consulted hears each close the person asks for, and the window stays until the app
// closes it (the probe does at the second close); the program then ends as after any close.
TEST(MainWindow, AsksTheAppBeforeClosingWhenTheAppSaidItWouldDecide) {
  VirtualDisplay display;
  QTemporaryDir folder;
  HostRun run(display, HostRun::installWithProbeApp(folder.path()));
  const QString asked = folder.filePath("closes-asked.txt");
  run.environment().insert("PROBE_CLOSE_FILE", asked);
  run.start();
  const auto window = run.waitForWindow();
  ASSERT_TRUE(window.has_value()) << run.output().toStdString();
  const auto closesAsked = [&asked] {
    QFile file(asked);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
  };

  ASSERT_TRUE(display.closeLikeAUser(*window));
  testing::waitUntil([&] { return closesAsked() == 1 || !run.running(); });
  EXPECT_EQ(closesAsked(), 1) << run.output().toStdString();
  QTest::qWait(300);
  EXPECT_TRUE(run.running());
  EXPECT_EQ(display.visibleWindowsNamed("Morvado").size(), 1u);

  ASSERT_TRUE(display.closeLikeAUser(*window));
  EXPECT_EQ(run.waitForExit(), 0) << run.output().toStdString();
  EXPECT_EQ(closesAsked(), 2);
}

TEST(MainWindow, EndsWithOneAndSaysSoWhenTheAppLibraryIsMissing) {
  VirtualDisplay display;
  QTemporaryDir folder;
  HostRun run(display, HostRun::installWithoutApp(folder.path()));
  run.start();
  EXPECT_EQ(run.waitForExit(), 1);
  EXPECT_TRUE(run.output().contains("Failed to create view controller.")) << run.output().toStdString();
  EXPECT_TRUE(display.visibleWindowsNamed("Morvado").empty());
}

TEST(MainWindow, KeepsTheExitCodeTheAppAskedFor) {
  VirtualDisplay display;
  QTemporaryDir folder;
  HostRun run(display, HostRun::installWithProbeApp(folder.path()));
  run.environment().insert("PROBE_EXIT_CODE", "1");
  run.start();
  EXPECT_EQ(run.waitForExit(), 1) << run.output().toStdString();
}

// Without a window system the register still starts (its database appears) or ends with a sentence, never a crash.
TEST(MainWindow, StartsOnAPlatformWithoutAWindowSystem) {
  for (const char* platform : {"offscreen", "minimal"}) {
    QTemporaryDir home;
    // Past the first run's choice, so a start that works opens the database at once.
    ASSERT_TRUE(HostRun::chooseRetailShop(home.path()));
    QProcess program;
    program.setProcessEnvironment(HostRun::headlessEnvironment(home.path(), QString::fromLatin1(platform)));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(HostRun::realProgram());
    ASSERT_TRUE(program.waitForStarted()) << platform;
    const QString database = QDir(home.path()).filePath("Documents/cartello.sqlite");
    testing::waitUntil([&] { return QFile::exists(database) || program.state() == QProcess::NotRunning; }, 60000);
    if (program.state() == QProcess::NotRunning) {
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << platform;
      EXPECT_NE(program.exitCode(), 0) << platform;
      EXPECT_FALSE(program.readAll().trimmed().isEmpty()) << platform;
      continue;
    }
    // Started: its database is there, and it keeps running until it is stopped.
    EXPECT_TRUE(QFile::exists(database)) << platform << ": still running, its database not made";
    EXPECT_FALSE(program.waitForFinished(2000)) << platform << ": " << program.readAll().toStdString();
    program.kill();
    program.waitForFinished();
  }
}

}  // namespace
}  // namespace morvado
