/*
 * Checks saving an export: the dialog gives a path, the path gets its extension, the file is
 * written and a message names it. The fixture replaces the dialog with one that answers from a
 * script and the clock with a fixed one, and writes to a temporary folder. A save gives true when
 * the file is written and false when the dialog is cancelled, and it throws when writing fails.
 * Archives are examined with the unzip program and by reading their raw records, so the zip writer
 * is not tested against itself.
 */
#include "core/widgets/export_file_saver.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::FakeClock;
using testing::TempAppFolder;
using testing::waitUntil;

// Answers the save dialog as a user would, and remembers what it was asked.
class ScriptedDialog : public SaveFileDialog {
 public:
  QString answer;
  int asked = 0;
  QString title;
  QString suggested;
  QString extension;

  // Returns whatever `answer` holds at the time of the call, so a test must set it before it
  // starts a save. A null string plays the cancelled dialog.
  Task<QString> askSavePath(QPointer<QWidget>, QString dialogTitle, QString suggestedName, QString ext) override {
    ++asked;
    title = std::move(dialogTitle);
    suggested = std::move(suggestedName);
    extension = std::move(ext);
    return readyTask(answer);
  }
};

class ExportFiles : public ::testing::Test {
 protected:
  // Builds `exports` from the folder's path, so `folder` must stay declared before it. The window
  // also exists by the time the body installs the messenger on it.
  ExportFiles() : exports(folder.path() + "/exports") {
    QCoreApplication::processEvents();  // messages another test asked for go before this one starts
    QDir().mkpath(exports);
    auto overrides = folder.overrides();
    overrides.push_back(saveFileDialogProvider.overrideWithValue(dialog));
    overrides.push_back(clockProvider.overrideWithValue(clock));
    container = std::make_unique<ProviderContainer>(overrides);
    SnackBarMessenger::install(&window, clock);
    window.resize(800, 600);
  }

  std::shared_ptr<ExportFileSaver> saver() { return container->read(exportFileSaverProvider); }
  // Messages are shown through the event loop, so waiting events are handled first. Without a
  // messenger or a current bar the result is an empty string, which the tests read as no message.
  QString shownMessage() {
    QCoreApplication::processEvents();
    SnackBar* bar = scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
    return bar != nullptr ? bar->message() : QString();
  }
  // A file that cannot be opened reads as empty, so comparing with non-empty content also proves
  // that the file is there.
  static QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TempAppFolder folder;
  QString exports;
  std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
  // The odd second is deliberate input for the zip test, where the stored time drops from 17 to
  // 16.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 1), QTime(9, 30, 17)));
  std::unique_ptr<ProviderContainer> container;
  QWidget window;
};

TEST(ExportFileSaverNames, ExpectedExtensionOfTheSuggestedName) {
  // What follows the last dot counts, in lower case: "archive.tar.gz" gives "gz". A dot at the
  // very start or the very end gives no extension, so ".profile" and "items." fall back to "csv".
  const std::pair<const char*, const char*> cases[] = {
      {"GST_May.XLSX", "xlsx"}, {"report", "csv"}, {"archive.tar.gz", "gz"}, {".profile", "csv"},
      {"items.", "csv"},        {"invoice_12.pdf", "pdf"}, {"", "csv"},
  };
  for (const auto& [name, extension] : cases) {
    EXPECT_EQ(ExportFileSaver::expectedExtension(name), extension) << name;
  }
}

TEST(ExportFileSaverNames, TheChosenPathGetsTheExtensionOnce) {
  // An extension that is already there counts in any case and is kept as typed. A different one is
  // not replaced but added to, so "report.txt" becomes "report.txt.csv", and "report." ends up
  // with two dots.
  const std::pair<const char*, const char*> cases[] = {
      {"/out/my items", "/out/my items.csv"}, {"/out/Report.CSV", "/out/Report.CSV"},
      {"/out/report.csv", "/out/report.csv"}, {"/out/report.txt", "/out/report.txt.csv"},
      {"/out/report.", "/out/report..csv"},
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(ExportFileSaver::withExtension(chosen, "csv"), saved) << chosen;
}

TEST_F(ExportFiles, TextIsSavedAsUtf8UnderTheTypedNameWithItsExtension) {
  // The user's name has no extension, so ".csv" comes from the suggested name; the file and the
  // message below both use the completed path.
  dialog->answer = exports + "/my items";
  const bool saved = runTaskToCompletion(
      saver()->saveText("name,price\nचाय,10\n", &window, "Save table report", "items_20250101_0930.csv"));
  EXPECT_TRUE(saved);
  EXPECT_EQ(dialog->title, "Save table report");
  EXPECT_EQ(dialog->suggested, "items_20250101_0930.csv");
  EXPECT_EQ(dialog->extension, "csv");
  EXPECT_EQ(contentOf(exports + "/my items.csv"), QStringLiteral("name,price\nचाय,10\n").toUtf8());  // no BOM
  EXPECT_EQ(shownMessage(), "Saved to " + QDir::toNativeSeparators(exports + "/my items.csv"));
  EXPECT_EQ(scaffoldMessengerKey()->current()->background(), kSnackBarGreen);
}

TEST_F(ExportFiles, ANameTypedWithTheExtensionInCapitalsKeepsIt) {
  dialog->answer = exports + "/Report.CSV";
  EXPECT_TRUE(runTaskToCompletion(saver()->saveText("a", &window, "Save", "report")));
  // Lists the whole folder, which rules out a second file such as "Report.CSV.csv".
  EXPECT_EQ(QDir(exports).entryList(QDir::Files), QStringList{"Report.CSV"});
}

TEST_F(ExportFiles, BytesReplaceAWholeExistingFile) {
  const QString path = exports + "/invoice_7.pdf";
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Far longer than the new content, so a save that wrote over the start without cutting the
    // rest would leave x's behind.
    old.write(QByteArray(4096, 'x'));
  }
  dialog->answer = path;
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  const QByteArray pdf("%PDF-1.4\n\x00\xff binary", 19);
  EXPECT_TRUE(runTaskToCompletion(saver()->saveBytes(pdf, &window, "Save bill PDF", "invoice_7.pdf")));
  EXPECT_EQ(contentOf(path), pdf);
}

TEST_F(ExportFiles, ACancelledDialogWritesAndShowsNothing) {
  dialog->answer = QString();
  // The folder is listed before and after, so a temporary file left beside the exports would show
  // as well.
  const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_FALSE(runTaskToCompletion(saver()->saveText("a", &window, "Save", "items.csv")));
  EXPECT_FALSE(runTaskToCompletion(saver()->saveZip(&window, "Save", {{"x", "a.txt"}}, "all.zip")));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_TRUE(QDir(exports).isEmpty());
  EXPECT_EQ(shownMessage(), "");
}

TEST_F(ExportFiles, AFolderThatDoesNotExistIsAnErrorForTheCaller) {
  dialog->answer = exports + "/gone/items.csv";
  // Failure comes as an exception and not as false, so callers can tell it from a cancelled
  // dialog.
  EXPECT_THROW(runTaskToCompletion(saver()->saveText("a", &window, "Save", "items.csv")), std::runtime_error);
  EXPECT_FALSE(QFile::exists(exports + "/gone"));
  EXPECT_EQ(shownMessage(), "");
}

TEST_F(ExportFiles, AScreenClosedBeforeTheWriteStillGetsItsFileButNoMessage) {
  dialog->answer = exports + "/late.csv";
  auto* screen = new QWidget(&window);
  Task<bool> saving = saver()->saveText("late", screen, "Save", "late.csv");
  // The parent widget goes after the save was asked for and before its result is taken, so the
  // saver must not use it afterwards without checking that it still exists.
  delete screen;
  EXPECT_TRUE(runTaskToCompletion(std::move(saving)));
  EXPECT_EQ(contentOf(exports + "/late.csv"), "late");
  EXPECT_EQ(shownMessage(), "");
}

// What `unzip -Z -v` says about each entry of an archive, in order.
struct ZipEntryInfo {
  QString name;
  QString method;
  QString mode;
  QString origin;
  QString modified;
};

// Reads `size` bytes, lowest first, by starting at the highest: 0x34 0x12 gives 0x1234. The cast
// to quint8 keeps bytes from 0x80 up from turning negative. At most 4 bytes fit the result, and
// the caller must stay within the array.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<quint8>(bytes[at + i]);
  return value;
}

// The general-purpose flags of each central directory record, walked from the
// end record; bit 11 marks a UTF-8 name.
std::vector<quint16> centralDirectoryFlags(const QByteArray& archive) {
  // The end record is the last one in an archive, so the search runs from the back, where bytes of
  // an entry that happen to look the same are not met first.
  const qsizetype end = archive.lastIndexOf("PK\x05\x06");
  if (end < 0) return {};
  // In the end record, the number of entries is at offset 10 and the start of the central
  // directory at offset 16.
  const quint32 count = littleEndian(archive, end + 10, 2);
  qsizetype at = littleEndian(archive, end + 16, 4);
  std::vector<quint16> flags;
  // Stops at the first record without the right signature, so a damaged directory gives fewer
  // flags than entries. That is why callers should check the size too.
  for (quint32 i = 0; i < count && archive.mid(at, 4) == "PK\x01\x02"; ++i) {
    flags.push_back(static_cast<quint16>(littleEndian(archive, at + 8, 2)));
    // A record has 46 fixed bytes followed by name, extra field and comment, whose lengths are at
    // offsets 28, 30 and 32. With the name "gst.csv" and nothing else, the next record starts 53
    // bytes further on.
    at += 46 + littleEndian(archive, at + 28, 2) + littleEndian(archive, at + 30, 2) + littleEndian(archive, at + 32, 2);
  }
  return flags;
}

std::vector<ZipEntryInfo> describeZip(const QString& path) {
  QProcess unzip;
  unzip.start("unzip", {"-Z", "-v", path});
  // Fails when unzip is not installed or hangs. EXPECT is used because ASSERT cannot leave a
  // function that returns a value; the list is then empty or incomplete.
  EXPECT_TRUE(unzip.waitForFinished(10000));
  const QStringList lines = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n');
  std::vector<ZipEntryInfo> entries;
  const QRegularExpression central("^Central directory entry #\\d+:");
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    // This heading opens a new entry, and the lines after it fill that entry until the next
    // heading. Anything before the first heading is about the archive as a whole and is skipped.
    if (central.match(line).hasMatch()) {
      entries.emplace_back();
      continue;
    }
    if (entries.empty()) continue;
    ZipEntryInfo& entry = entries.back();
    // The name has no label of its own: it is the first line that is not blank, not a rule, not a
    // "There ..." remark and has no colon. An entry name with a colon would therefore be missed.
    if (entry.name.isEmpty() && !line.isEmpty() && !line.startsWith("---") && !line.startsWith("There ") &&
        !line.contains(':')) {
      entry.name = line;
    }
    // section(':', 1) keeps everything after the first colon, so a time such as 09:30:16 stays
    // whole.
    if (line.startsWith("compression method:")) entry.method = line.section(':', 1).trimmed();
    // From "Unix file attributes (100644 octal)" this takes what follows the bracket up to the
    // next space: "100644".
    if (line.startsWith("Unix file attributes")) entry.mode = line.section('(', 1).section(' ', 0, 0);
    if (line.startsWith("file system or operating system of origin:")) entry.origin = line.section(':', 1).trimmed();
    if (line.startsWith("file last modified on (DOS date/time):")) entry.modified = line.section(':', 1).trimmed();
  }
  return entries;
}

TEST_F(ExportFiles, TextFilesBecomeDeflatedZipEntriesInOrder) {
  dialog->answer = exports + "/custom reports";
  const QString sales = "bill,total\n1,100.00\n" + QString(2000, 'a');
  const QString gst = QStringLiteral("hsn,तारीख\n0401,2025-01-01\n");
  // Each pair is the content first and the entry name second. The typed name has no extension, and
  // ".zip" comes from the suggested one.
  const bool saved = runTaskToCompletion(saver()->saveZipFromTextFiles(
      &window, "Save custom reports (3 files)", "custom_reports.zip",
      {{sales, "sales.csv"}, {gst, "gst.csv"}, {"ok", QStringLiteral("बिक्री/दिन.csv")}}));
  ASSERT_TRUE(saved);
  EXPECT_EQ(dialog->extension, "zip");
  const QString path = exports + "/custom reports.zip";

  const std::vector<ZipEntryInfo> entries = describeZip(path);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "sales.csv");
  EXPECT_EQ(entries[1].name, "gst.csv");
  // The slash stays a forward slash, which is what the zip format uses between folders.
  EXPECT_EQ(entries[2].name, QStringLiteral("बिक्री/दिन.csv"));
  for (const ZipEntryInfo& entry : entries) {
    // Even the entry of two bytes must be deflated, though storing it plain would take less room.
    EXPECT_EQ(entry.method, "deflated") << entry.name.toStdString();
    // A regular file that its owner can write and everyone can read.
    EXPECT_EQ(entry.mode, "100644") << entry.name.toStdString();
    EXPECT_EQ(entry.origin, "Unix") << entry.name.toStdString();
    EXPECT_EQ(entry.modified, "2025 Jan 1 09:30:16") << entry.name.toStdString();  // DOS time: even seconds
  }

  for (quint16 flag : centralDirectoryFlags(contentOf(path))) EXPECT_TRUE(flag & 0x0800) << flag;
  // The loop above passes when there are no flags at all, so the count is checked as well.
  EXPECT_EQ(centralDirectoryFlags(contentOf(path)).size(), 3u);

  QProcess unzip;
  // With -p, unzip writes the entry's bare content to its output, so it can be compared byte for
  // byte.
  unzip.start("unzip", {"-p", path, "gst.csv"});
  ASSERT_TRUE(unzip.waitForFinished(10000));
  EXPECT_EQ(unzip.readAllStandardOutput(), gst.toUtf8());
  EXPECT_EQ(shownMessage(), "Saved to " + QDir::toNativeSeparators(path));
}

TEST_F(ExportFiles, AnEmptyListStillSavesAValidEmptyArchive) {
  dialog->answer = exports + "/nothing.zip";
  EXPECT_TRUE(runTaskToCompletion(saver()->saveZip(&window, "Save", {}, "nothing.zip")));
  QProcess test;
  test.start("unzip", {"-tq", exports + "/nothing.zip"});
  ASSERT_TRUE(test.waitForFinished(10000));
  // Which stream the remark about an empty archive goes to is left open, so both are searched.
  EXPECT_NE(QString::fromUtf8(test.readAllStandardOutput() + test.readAllStandardError()).indexOf("empty"), -1);
  EXPECT_EQ(contentOf(exports + "/nothing.zip").size(), 22);  // the end record alone
}

}  // namespace
}  // namespace morvado
