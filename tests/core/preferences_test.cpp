/*
 * Exercises the preferences file through restarts, damaged content, failed writes and a killed
 * process. The usual pattern is to save through one store and read the file, or open a second
 * store on the same path, so nothing held in memory can hide a missing write. Two tests lower the
 * process-wide file size limit to make a save fail, and one pair uses a child process that writes
 * until it is killed.
 */
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace morvado {
namespace {

using testing::TempAppFolder;

void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Preferences, ValuesKeepTheirTypeAcrossARestart) {
  TempAppFolder folder;
  {
    // The first store goes at the end of this scope, so the values below come from the file.
    Preferences prefs(folder.preferencesFile());
    runTaskToCompletion(prefs.load());
    EXPECT_TRUE(runTaskToCompletion(prefs.setBool("gst_enabled", true)));
    EXPECT_TRUE(runTaskToCompletion(prefs.setInt("next_bill_number", 41)));
    // A whole value on purpose: the file must keep it apart from an int, or the getInt check below
    // would not throw.
    EXPECT_TRUE(runTaskToCompletion(prefs.setDouble("loyalty_rupees_per_point", 100.0)));
    EXPECT_TRUE(runTaskToCompletion(prefs.setString("shop_name", QStringLiteral("Anand Sweets — ಬೆಂಗಳೂರು"))));
    EXPECT_TRUE(runTaskToCompletion(prefs.setStringList("order_types", {"Dine in", "Takeaway"})));
  }
  Preferences reopened(folder.preferencesFile());
  runTaskToCompletion(reopened.load());
  EXPECT_EQ(reopened.getBool("gst_enabled"), true);
  EXPECT_EQ(reopened.getInt("next_bill_number"), 41);
  EXPECT_EQ(reopened.getDouble("loyalty_rupees_per_point"), 100.0);
  EXPECT_THROW(reopened.getInt("loyalty_rupees_per_point"), PreferenceTypeError);  // still a double
  EXPECT_EQ(reopened.getString("shop_name"), QStringLiteral("Anand Sweets — ಬೆಂಗಳೂರು"));
  EXPECT_EQ(reopened.getStringList("order_types"), (QStringList{"Dine in", "Takeaway"}));
  // A missing key gives an empty optional, while a key of another type throws.
  EXPECT_FALSE(reopened.getBool("missing").has_value());
  EXPECT_THROW(reopened.getBool("shop_name"), PreferenceTypeError);
}

TEST(Preferences, RemoveForgetsAKey) {
  TempAppFolder folder;
  Preferences prefs(folder.preferencesFile());
  runTaskToCompletion(prefs.setString("upi_id", "shop@upi"));
  runTaskToCompletion(prefs.remove("upi_id"));
  Preferences reopened(folder.preferencesFile());
  runTaskToCompletion(reopened.load());
  EXPECT_FALSE(reopened.containsKey("upi_id"));
}

struct UnreadableFile {
  const char* name;
  QByteArray content;
};

class UnreadablePreferences : public ::testing::TestWithParam<UnreadableFile> {};

TEST_P(UnreadablePreferences, StartOnDefaultsAndKeepTheFileAside) {
  TempAppFolder folder;
  writeText(folder.preferencesFile(), GetParam().content);

  ::testing::internal::CaptureStdout();
  // Loading happens between the capture calls because the log line checked below goes to stdout.
  Preferences prefs(folder.preferencesFile());
  runTaskToCompletion(prefs.load());
  const std::string log = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(prefs.keys().isEmpty());
  EXPECT_NE(log.find("Preferences file could not be read"), std::string::npos);
  // The end of the name varies, so the kept file is found by pattern.
  const QStringList aside =
      QDir(folder.paths().dataDir).entryList({"preferences.json.unreadable-*"}, QDir::Files);
  // Stops the test on an empty list, since first() needs an element.
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readText(QDir(folder.paths().dataDir).filePath(aside.first())), GetParam().content);

  // The register goes on and saves anew beside the kept file.
  EXPECT_TRUE(runTaskToCompletion(prefs.setBool("gst_enabled", true)));
  EXPECT_EQ(readText(QDir(folder.paths().dataDir).filePath(aside.first())), GetParam().content);
}

// The first two are not valid JSON and the third is not an object. The last three parse, but hold
// a nested object, a list of mixed types or a null; one such value is enough to set the whole file
// aside.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, UnreadablePreferences,
    ::testing::Values(UnreadableFile{"truncated", R"({"gst_enabled": true, "shop_na)"},
                      UnreadableFile{"notJson", "gst_enabled=true\n"},
                      UnreadableFile{"notAnObject", "[1, 2, 3]"},
                      UnreadableFile{"unsupportedValue", R"({"shop": {"name": "Anand"}})"},
                      UnreadableFile{"mixedList", R"({"order_types": ["Dine in", 3]})"},
                      UnreadableFile{"nullValue", R"({"upi_id": null})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Preferences, AFailedWriteLeavesThePreviousFileWhole) {
  TempAppFolder folder;
  Preferences prefs(folder.preferencesFile());
  ASSERT_TRUE(runTaskToCompletion(prefs.setString("shop_name", "Anand Sweets")));
  const QByteArray before = readText(folder.preferencesFile());

  // The disk fills up half-way through the next save.
  std::signal(SIGXFSZ, SIG_IGN);
  // Writing past this limit raises SIGXFSZ, which would end the process by default; with the
  // signal ignored the write fails with an error instead. Only the soft limit is lowered, so it
  // can be raised again without privileges.
  rlimit original{};
  getrlimit(RLIMIT_FSIZE, &original);
  rlimit small = original;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // 100,000 characters against a limit of 4096 bytes, so the save cannot complete.
  const bool written = runTaskToCompletion(prefs.setString("receipt_footer", QString(100'000, QLatin1Char('x'))));
  // The limit holds for the whole process, so it is lifted before the checks and before anything
  // else writes a file.
  setrlimit(RLIMIT_FSIZE, &original);

  EXPECT_FALSE(written);
  EXPECT_EQ(readText(folder.preferencesFile()), before);
  // The failed save must leave neither a temporary file nor a copy set aside.
  EXPECT_TRUE(QDir(folder.paths().dataDir).entryList({"*.tmp", "preferences.json.*"}, QDir::Files).isEmpty());
}

TEST(Preferences, AValueAlreadyStoredIsNotWrittenAgain) {
  TempAppFolder folder;
  Preferences prefs(folder.preferencesFile());
  ASSERT_TRUE(runTaskToCompletion(prefs.setString("shop_name", "Anand Sweets")));
  // A file the store would replace on its next write.
  const QByteArray marked = readText(folder.preferencesFile()).replace("Anand", "Marked");
  // The file now differs from what the store holds in memory, so a write would show by bringing
  // "Anand" back.
  writeText(folder.preferencesFile(), marked);

  EXPECT_TRUE(runTaskToCompletion(prefs.setString("shop_name", "Anand Sweets")));
  // Removing a key that is not there changes nothing, so it succeeds without a write too.
  EXPECT_TRUE(runTaskToCompletion(prefs.remove("billing_selected_table_id")));
  EXPECT_EQ(readText(folder.preferencesFile()), marked);

  // A real change writes all values from memory, which replaces the marked text and shows that the
  // marker does detect writes.
  EXPECT_TRUE(runTaskToCompletion(prefs.setInt("shop_name_size", 12)));
  EXPECT_TRUE(readText(folder.preferencesFile()).contains("Anand Sweets"));
}

TEST(Preferences, AValueWhoseWriteFailedIsWrittenWhenSetAgain) {
  TempAppFolder folder;
  Preferences prefs(folder.preferencesFile());
  ASSERT_TRUE(runTaskToCompletion(prefs.setString("shop_name", "Anand Sweets")));
  const QString footer(100'000, QLatin1Char('x'));

  // As above, the ignored signal turns the size limit into a failed write instead of the end of
  // the process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit original{};
  getrlimit(RLIMIT_FSIZE, &original);
  rlimit small = original;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool failed = runTaskToCompletion(prefs.setString("receipt_footer", footer));
  setrlimit(RLIMIT_FSIZE, &original);
  ASSERT_FALSE(failed);

  // The same value again: if the failed one counted as stored, this call would be skipped as
  // unchanged and the footer would never reach the file.
  EXPECT_TRUE(runTaskToCompletion(prefs.setString("receipt_footer", footer)));
  Preferences reopened(folder.preferencesFile());
  runTaskToCompletion(reopened.load());
  EXPECT_EQ(reopened.getString("receipt_footer"), footer);
}

// A store that goes while its write is on the file worker: the write ends without reading the store.
TEST(Preferences, AStoreThatGoesWhileItWritesIsNotReadByTheWritesEnd) {
  TempAppFolder folder;
  auto prefs = std::make_unique<Preferences>(folder.preferencesFile());
  runTaskToCompletion(prefs->load());
  spawn(prefs->setString("shop_name", "Anand Sweets"));
  prefs.reset();
  // Waits for the write left behind by the store; without it the file could be read too early.
  runUntilSpawnedTasksEnd();
  Preferences reopened(folder.preferencesFile());
  runTaskToCompletion(reopened.load());
  EXPECT_EQ(reopened.getString("shop_name"), QStringLiteral("Anand Sweets"));
}

TEST(Preferences, RefusesNumbersThatJsonCannotHold) {
  TempAppFolder folder;
  Preferences prefs(folder.preferencesFile());
  // JSON has no infinity. The value is refused with false and must not stay in memory either, as
  // the next check shows.
  EXPECT_FALSE(runTaskToCompletion(prefs.setDouble("ratio", std::numeric_limits<double>::infinity())));
  EXPECT_FALSE(prefs.containsKey("ratio"));
}

// Writes without pause until killed; run by the next test in a child process.
TEST(Preferences, ChildProcessWritesUntilKilled) {
  const QString path = qEnvironmentVariable("MORVADO_PREFERENCES_WRITER");
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of KilledWriterLeavesAWholeFile";
  Preferences prefs(path);
  for (int round = 0;; ++round) {
    // The round number makes each value new, since an unchanged one is not written. The 20,000
    // extra characters lengthen the write, which gives the kill more chance to land inside it.
    runTaskToCompletion(prefs.setString("round", QString::number(round) + QString(20'000, QLatin1Char('r'))));
  }
}

TEST(Preferences, KilledWriterLeavesAWholeFile) {
  TempAppFolder folder;
  // The attempts share one file, so a later writer starts from whatever the killed one left.
  for (int attempt = 0; attempt < 5; ++attempt) {
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MORVADO_PREFERENCES_WRITER", folder.preferencesFile());
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=Preferences.ChildProcessWritesUntilKilled"});
    ASSERT_TRUE(writer.waitForStarted());
    // Waits of 150, 187, 224, 261 and 298 ms spread the kills over different points of the
    // writing.
    QThread::msleep(150 + attempt * 37);
    // On Unix this sends SIGKILL, so the child gets no chance to finish or tidy up its write.
    writer.kill();
    writer.waitForFinished();

    ::testing::internal::CaptureStdout();
    Preferences prefs(folder.preferencesFile());
    runTaskToCompletion(prefs.load());
    const std::string log = ::testing::internal::GetCapturedStdout();
    // The load logs this text when it finds a damaged file, as the unreadable-file test above
    // expects.
    EXPECT_EQ(log.find("could not be read"), std::string::npos) << "attempt " << attempt;
  }
}

}  // namespace
}  // namespace morvado
