// WindowsUpdater: the steps of the one-click update. It downloads the Windows
// installer into the app's "updates" folder, checks it (length, size, the MZ
// header, then the code signature through the InstallerPlatform), copies the
// database into "Morvado Backups" in the documents folder (the five newest
// copies stay), closes the database and starts the installer unattended, then
// ends the app.
//
//   auto updater = container.read(windowsUpdaterProvider);
//   QString file = co_await updater->download(state.installerUrl, onProgress, state.latestVersion);   // checked
//   QString copy = co_await updater->backupDatabase(database, state.currentVersion);
//   co_await updater->installAndExit(file, database);   // the app ends unless this throws
//
// Failures are exceptions whose what() is the sentence to show. Nothing
// downloaded is started before the signature check passed, and a version text
// from the server reaches a file name only reduced to letters, digits, ".", "-"
// and "_".
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/services/http_client.h"
#include "core/services/update/installer_platform.h"
#include "core/utils/build_settings.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace morvado {

class WindowsUpdater {
 public:
  static constexpr qint64 kMostInstallerBytes = 512LL * 1024 * 1024;

  struct Dependencies {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Clock> clock;
    AppPaths paths;
    std::shared_ptr<InstallerPlatform> platform;
    QString publisher = QString::fromUtf8(build::kInstallerPublisher);
    qint64 mostInstallerBytes = kMostInstallerBytes;  // a longer download is refused
    std::function<void(int)> exitApp;  // ends the app with its code; empty: QCoreApplication::exit
  };
  // The fraction received so far, or none while the answer names no length.
  using Progress = std::function<void(std::optional<double>)>;

  static constexpr qint64 kLeastInstallerBytes = 1024 * 1024;
  static constexpr std::chrono::seconds kStallLimit{60};
  static constexpr int kKeptDatabaseCopies = 5;
  static inline const QStringList kInstallerArguments = {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                         QStringLiteral("/NORESTART"),
                                                         QStringLiteral("/CLOSEAPPLICATIONS")};

  explicit WindowsUpdater(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  // Downloads and checks (verifyInstaller) the installer of `version`; gives its path.
  Task<QString> download(QString address, Progress progress, QString version) const;
  // `expectedLength`: what the download declared, none when it declared nothing.
  Task<void> verifyInstaller(QString file, std::optional<qint64> expectedLength) const;
  // A compacted copy of the live database in "Morvado Backups"; gives its path.
  Task<QString> backupDatabase(std::shared_ptr<AppDatabase> database, QString currentVersion) const;
  // Closes the database, starts the installer and ends the app; throws when the installer cannot be started,
  // with the database closed (the caller opens it again).
  Task<void> installAndExit(QString file, std::shared_ptr<AppDatabase> database) const;

  QString installerFile(const QString& version) const;
  QString databaseCopiesFolder() const;
  // "before-update-v1.4.2-2024-05-01T13-45-30-123.sqlite" for 1.4.2 at 13:45:30.123 local time.
  static QString databaseCopyName(const QString& version, const QDateTime& localTime);
  // Leaves the newest `kKeptDatabaseCopies` "before-update-" files of `folder`; a file that cannot go stays.
  static void pruneOldBackups(const QString& folder);

 private:
  Dependencies deps_;
};

extern const Provider<std::shared_ptr<WindowsUpdater>> windowsUpdaterProvider;

}  // namespace morvado
