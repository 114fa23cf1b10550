/*
 * Takes one update from a web address to a started installer, in steps the caller awaits one after
 * another. download() passes the chunks of the transfer to an InstallerWriter on a worker thread
 * and gives the path back only once verifyInstaller() has passed. backupDatabase() comes before
 * installAndExit(), which closes the database and ends the app. The helpers at the top build and
 * check names and addresses, and report failures by throwing.
 */
#include "core/services/update/windows_updater.h"

#include "core/logging/app_log.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/background.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <mutex>
#include <stdexcept>

namespace morvado {

namespace {

const QString kDatabaseCopyPrefix = QStringLiteral("before-update-");

[[noreturn]] void failUpdate(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// Letters, digits, ".", "-" and "_" of a text that comes from outside; anything else becomes "_".
QString fileNamePart(const QString& text) {
  // Works on UTF-16 units, so an accented letter becomes "_" too: "1.4.2 beta/3" gives
  // "1.4.2_beta_3". Dots survive, so ".." can still come out; the callers' fixed prefixes and
  // fileInFolder() keep such a name in its folder.
  QString safe = text.trimmed();
  for (QChar& ch : safe) {
    const bool kept = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                      ch == u'.' || ch == u'-' || ch == u'_';
    if (!kept) ch = u'_';
  }
  return safe;
}

// `name` joined to `folder`, refused unless it stays directly in it.
QString fileInFolder(const QString& folder, const QString& name) {
  // Both sides are cleaned so that they compare as plain text. With the root "/d/updates", the
  // name "../x.exe" joins to "/d/x.exe", whose folder "/d" differs, so it is refused.
  const QString root = QDir::cleanPath(QDir(folder).absolutePath());
  const QString joined = QDir::cleanPath(root + QLatin1Char('/') + name);
  if (name.isEmpty() || QFileInfo(joined).absolutePath() != root) {
    failUpdate(QStringLiteral("The update's file name is not usable: ") + name);
  }
  return joined;
}

QUrl checkedInstallerAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty()) {
    failUpdate(QStringLiteral("The installer's address is not a web address."));
  }
  return url;
}

QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

// The installer on its way to disk: chunks are written in arrival order off the UI thread; a failed write
// stops the transfer at the next chunk.
class InstallerWriter {
 public:
  explicit InstallerWriter(QString path) : file_(std::move(path)) {}

  void write(const QByteArray& chunk) {
    // The first chunk opens the file, and Truncate drops what an earlier download of the same
    // version left there.
    if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      fail(QStringLiteral("Could not write the installer to ") + QDir::toNativeSeparators(file_.fileName()) +
           QStringLiteral(": ") + file_.errorString());
      return;
    }
    // Chunks already queued when an earlier one failed are skipped here, so nothing is written
    // after a gap.
    if (failure().isEmpty() && file_.write(chunk) != chunk.size()) {
      fail(QStringLiteral("Could not write the installer: ") + file_.errorString());
    }
  }

  void finish() {
    // A body without chunks never opened the file; the empty write creates or empties it, so
    // checkInstallerFile() measures 0 bytes and not an older download.
    if (!file_.isOpen() && failure().isEmpty()) write({});
    file_.close();
    if (!failure().isEmpty()) failUpdate(failure());
  }

  QString failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  void fail(const QString& why) {
    const std::lock_guard lock(mutex_);
    if (failure_.isEmpty()) failure_ = why;
  }

  QFile file_;
  // Guards only failure_, which the worker sets and the chunk callback reads. It is not recursive,
  // so write() must not hold it around failure() or fail().
  mutable std::mutex mutex_;
  QString failure_;
};

// The checks that need no platform: what the download declared, the least size, the header.
void checkInstallerFile(const QString& file, std::optional<qint64> expectedLength) {
  const qint64 size = QFileInfo(file).size();
  if (expectedLength && *expectedLength > 0 && size != *expectedLength) {
    failUpdate(QStringLiteral("Download incomplete (%1 of %2 bytes). Try again.").arg(size).arg(*expectedLength));
  }
  if (size < WindowsUpdater::kLeastInstallerBytes) failUpdate(QStringLiteral("Downloaded file is too small to be the installer."));
  QFile reading(file);
  if (!reading.open(QIODevice::ReadOnly) || reading.read(2) != QByteArrayLiteral("MZ")) {
    failUpdate(QStringLiteral("Downloaded file is not a Windows installer."));
  }
}

// ISO 8601 local time without a zone, ":" and "." as "-": 2024-05-01T13-45-30-123.
QString copyStamp(const QDateTime& localTime) {
  // Windows file names cannot hold a colon. The fields have a fixed width, so copies of one
  // version sort by time when sorted by name.
  QString stamp = localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
  return stamp;
}

}  // namespace

QString WindowsUpdater::installerFile(const QString& version) const {
  return fileInFolder(QDir(deps_.paths.dataDir).filePath(QStringLiteral("updates")),
                      QStringLiteral("Morvado-Setup-") + fileNamePart(version) + QStringLiteral(".exe"));
}

QString WindowsUpdater::databaseCopiesFolder() const {
  return QDir(deps_.paths.documentsDir).filePath(QStringLiteral("Morvado Backups"));
}

QString WindowsUpdater::databaseCopyName(const QString& version, const QDateTime& localTime) {
  return kDatabaseCopyPrefix + QStringLiteral("v") + fileNamePart(version) + QLatin1Char('-') + copyStamp(localTime) +
         QStringLiteral(".sqlite");
}

Task<QString> WindowsUpdater::download(QString address, Progress progress, QString version) const {
  HttpRequest request;
  request.url = checkedInstallerAddress(address);
  request.timeout = kStallLimit;
  request.maxBodyBytes = deps_.mostInstallerBytes;
  const QString file = installerFile(version);
  co_await runInBackground([file] {
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) failUpdate(QStringLiteral("Could not make the folder for the update."));
  });

  // Shared with the sink, which the transfer may call until its reply is gone.
  auto disk = std::make_shared<SerialWorker>("installer download");
  auto writer = std::make_shared<InstallerWriter>(file);
  auto declared = std::make_shared<std::optional<qint64>>();
  auto received = std::make_shared<qint64>(0);
  HttpBodySink sink{
      .begin =
          [declared](int status, std::optional<qint64> length) {
            if (status != 200) failUpdate(QStringLiteral("Download failed (HTTP %1)").arg(status));
            *declared = length;
          },
      .chunk =
          [disk, writer, declared, received, progress](const QByteArray& chunk) {
            const QString failed = writer->failure();
            if (!failed.isEmpty()) failUpdate(failed);
            disk->enqueue([writer, chunk] { writer->write(chunk); });
            *received += chunk.size();
            if (!progress) return;
            // With 5 MB received of a declared 20 MB the fraction is 0.25. A length that is
            // missing or 0 gives none, which also avoids dividing by zero.
            const bool known = declared->has_value() && **declared > 0;
            progress(known ? std::optional(double(*received) / double(**declared)) : std::nullopt);
          },
  };
  // The exception is kept for later because co_await is not allowed inside a catch handler, and
  // the file has to be closed before the error goes on.
  std::exception_ptr failure;
  try {
    co_await deps_.http->stream(request, std::move(sink));
  } catch (const HttpBodyTooLarge&) {
    failure = std::make_exception_ptr(std::runtime_error(
        QStringLiteral("The download is larger than %1 MB, too large to be the installer.").arg(megabytes(deps_.mostInstallerBytes))
            .toStdString()));
  } catch (...) {
    failure = std::current_exception();
  }
  // The file is closed before anything else reads it, also after a failure (its part stays for a look).
  co_await disk->run([writer, failed = failure != nullptr] {
    try {
      writer->finish();
    } catch (const std::exception&) {
      // After a failed transfer that first error is the one reported, so an error from finish() is
      // dropped; without one, the write error is thrown.
      if (!failed) throw;
    }
  });
  if (failure) std::rethrow_exception(failure);
  co_await verifyInstaller(file, *declared);
  co_return file;
}

Task<void> WindowsUpdater::verifyInstaller(QString file, std::optional<qint64> expectedLength) const {
  co_await runInBackground([file, expectedLength] { checkInstallerFile(file, expectedLength); });
  // Reached only when the cheaper checks passed, since they throw; a download cut short gets its
  // own sentence and not one about the signature.
  co_await deps_.platform->verifySignature(file, deps_.publisher);
}

Task<QString> WindowsUpdater::backupDatabase(std::shared_ptr<AppDatabase> database, QString currentVersion) const {
  const QString folder = databaseCopiesFolder();
  const QString copy = fileInFolder(folder, databaseCopyName(currentVersion, deps_.clock->now().toLocalTime()));
  co_await runInBackground([folder] {
    if (!QDir().mkpath(folder)) failUpdate(QStringLiteral("Could not make the folder ") + QDir::toNativeSeparators(folder));
  });
  // The qualifier reaches the free function, which the member of the same name hides here. Pruning
  // waits for the new copy, so a failed copy costs no old one.
  co_await morvado::backupDatabase(std::move(database), copy);
  co_await runInBackground([folder] { pruneOldBackups(folder); });
  co_return copy;
}

void WindowsUpdater::pruneOldBackups(const QString& folder) {
  // QDir::Time puts the newest first, so removal starts at index 5: of seven copies, those at 5
  // and 6 go. The name filter leaves other files in the folder alone.
  const QFileInfoList copies = QDir(folder).entryInfoList({kDatabaseCopyPrefix + QLatin1Char('*')}, QDir::Files,
                                                          QDir::Time);
  for (qsizetype index = kKeptDatabaseCopies; index < copies.size(); ++index) {
    QFile::remove(copies[index].absoluteFilePath());
  }
}

Task<void> WindowsUpdater::installAndExit(QString file, std::shared_ptr<AppDatabase> database) const {
  // If closing throws, nothing is launched. If startInstaller() throws, the delay and the exit are
  // skipped and the app goes on running.
  co_await database->close();
  AppLog::i(QStringLiteral("[Update] launching ") + file);
  deps_.platform->startInstaller(file, kInstallerArguments);
  co_await deps_.clock->delay(std::chrono::milliseconds(800));
  if (deps_.exitApp) {
    deps_.exitApp(0);
  } else {
    QCoreApplication::exit(0);
  }
}

const Provider<std::shared_ptr<WindowsUpdater>> windowsUpdaterProvider{
    "windowsUpdaterProvider", [](Ref& ref) {
      return std::make_shared<WindowsUpdater>(WindowsUpdater::Dependencies{.http = ref.read(httpClientProvider),
                                                                           .clock = ref.read(clockProvider),
                                                                           .paths = ref.read(appPathsProvider),
                                                                           .platform = ref.read(installerPlatformProvider)});
    }};

}  // namespace morvado
