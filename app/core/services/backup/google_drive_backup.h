// GoogleDriveBackup: the register's database in the user's Google Drive, as
// one file "morvado_backup.sqlite" in one folder "Morvado Backups", through
// version 3 of the Drive API. Each backup overwrites that file; a restore takes
// the newest file of that name.
//
//   GoogleDriveBackup drive({.http = http, .preferences = prefs, .accessToken = token});
//   co_await drive.upload(snapshotBytes);                    // creates folder and file, later updates the file
//   std::optional<DriveBackupFile> newest = co_await drive.newestBackup();
//   QByteArray bytes = co_await drive.download(newest->id);
//
// An empty access token fails with "Not signed in to Google Drive."; a token
// Drive no longer takes (an hour old) is renewed once through the stored
// sign-in, and when that fails the owner is asked to sign in again. Failures
// are std::runtime_error with the sentence for the user. Drive's JSON answers
// are held to kMaxJsonAnswerBytes and read off the UI thread, their texts made
// fit to show (outsideText).
#pragma once

#include "core/services/http_client.h"
#include "core/services/service_address.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvado {

inline const ServiceAddress kGoogleDriveAddress{"google_drive_base_url", "https://www.googleapis.com"};
inline constexpr char kDriveBackupFolderName[] = "Morvado Backups";
inline constexpr char kDriveBackupFileName[] = "morvado_backup.sqlite";

struct DriveBackupFile {
  QString id;
  QString name;
  std::optional<QDateTime> modifiedTime;  // UTC, as Drive reports it
  std::optional<qint64> sizeBytes;
};

class GoogleDriveBackup {
 public:
  struct Dependencies {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Preferences> preferences;  // loaded; the base address
    std::function<Task<QString>()> accessToken;  // empty when no Google account is signed in
    // A new access token from the stored sign-in, asked for once when Drive turns the one it has down; empty when
    // the sign-in cannot be renewed (the owner signs in again).
    std::function<Task<QString>()> renewAccessToken{};
  };

  explicit GoogleDriveBackup(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  Task<void> upload(QByteArray database) const;
  // The newest file of the backup's name in the folder; none when there is none.
  Task<std::optional<DriveBackupFile>> newestBackup() const;
  Task<QByteArray> download(QString fileId) const;

 private:
  struct Session {
    QUrl base;
    std::shared_ptr<QByteArray> bearer;  // renewed for the requests after one Drive turned down
  };
  Task<Session> session() const;
  Task<QString> folderId(const Session& session) const;
  Task<std::vector<DriveBackupFile>> list(const Session& session, QString query, QString fields,
                                          QString orderBy = {}) const;
  // `maxBodyBytes`: a JSON answer's cap, none for the backup's own bytes.
  Task<HttpResponse> send(const Session& session, QByteArray method, QUrl url, QByteArray body, QByteArray contentType,
                          std::optional<qint64> maxBodyBytes = kMaxJsonAnswerBytes) const;
  Task<HttpResponse> sendOnce(const Session& session, QByteArray method, QUrl url, QByteArray body,
                              QByteArray contentType, std::optional<qint64> maxBodyBytes) const;

  Dependencies deps_;
};

// "MMM dd, yyyy · hh:mm a" of the time as Drive gives it; "Unknown" without one.
QString driveBackupTimeText(const std::optional<QDateTime>& modified);
// Whole kilobytes: 2047 bytes show "1 KB"; "—" without a size.
QString driveBackupSizeText(const std::optional<qint64>& sizeBytes);

}  // namespace morvado
