/*
 * Keeps a copy of the database as a file in a Google Drive folder, over HTTP requests that carry a
 * bearer token. Upload, lookup and download each start by opening a session; upload and lookup
 * then find or create the folder and list the backup file in it. The requests of one operation
 * share the session's token, so a renewal after a 401 also serves the requests that follow. JSON
 * answers are checked before their fields are used, and failures leave as exceptions whose text is
 * a sentence for the owner.
 */
#include "core/services/backup/google_drive_backup.h"

#include "core/services/outside_json.h"
#include "core/utils/outside_text.h"

#include <nlohmann/json.hpp>

#include <QLocale>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <stdexcept>

namespace morvado {

namespace {

using DriveJson = nlohmann::json;
using namespace std::chrono_literals;

const QString kFolderMimeType = QStringLiteral("application/vnd.google-apps.folder");
// Drive's sentence for a refusal, and a file's name, as the owner may read them.
constexpr qsizetype kMostDriveMessageLength = 200;
constexpr qsizetype kMostDriveNameLength = 200;

[[noreturn]] void failDrive(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// Trailing slashes are cut from the base because each path starts with its own; a base ending in
// "/" would otherwise give "//drive/v3/files". The path is appended unencoded, so an id in it must
// have passed checkedId. Values are percent-encoded here because QUrlQuery leaves a "+" as it is,
// which a server may read as a space.
QUrl driveUrl(const QUrl& base, const QString& path, const QList<QPair<QString, QString>>& query) {
  QString text = base.toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  QUrl url(text + path);
  QUrlQuery parameters;
  for (const auto& [name, value] : query) parameters.addQueryItem(name, QString(QUrl::toPercentEncoding(value)));
  url.setQuery(parameters);
  return url;
}

// Gives the JSON object of a successful answer or throws. `doing` completes the sentence: "list
// the backups" with status 403 gives "Google Drive could not list the backups (HTTP 403)",
// followed by Drive's own message if it sent one.
Task<DriveJson> decodedObject(HttpResponse response, QString doing) {
  // Parsed before the status is looked at, since a refusal carries its reason in the body. A
  // refusal that isn't JSON still reports its status, just without a reason.
  DriveJson decoded = co_await outsideJson(std::move(response.body));
  if (response.status < 200 || response.status > 299) {
    QString reason;
    if (decoded.is_object() && decoded.contains("error") && decoded["error"].is_object() &&
        decoded["error"].contains("message") && decoded["error"]["message"].is_string()) {
      reason = outsideText(QString::fromStdString(decoded["error"]["message"].get<std::string>()), kMostDriveMessageLength);
    }
    failDrive(QStringLiteral("Google Drive could not %1 (HTTP %2)").arg(doing).arg(response.status) +
              (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
  }
  if (decoded.is_discarded() || !decoded.is_object()) {
    failDrive(QStringLiteral("Google Drive could not %1: invalid response").arg(doing));
  }
  co_return decoded;
}

// Gives the id as Drive sent it. A caller that puts it into a query or a path must pass it through
// checkedId first.
QString fileIdOf(const DriveJson& object, const QString& doing) {
  if (!object.contains("id") || !object["id"].is_string()) failDrive(QStringLiteral("Google Drive could not %1: no file id").arg(doing));
  return QString::fromStdString(object["id"].get<std::string>());
}

// Drive ids are letters, digits, "-" and "_"; anything else never goes into a query or a path.
QString checkedId(const QString& id) {
  for (const QChar c : id) {
    // The bound of 128 is needed because isLetterOrNumber also accepts letters and digits of other
    // scripts, such as "é".
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_')) {
      failDrive(QStringLiteral("Google Drive gave an unexpected file id."));
    }
  }
  if (id.isEmpty()) failDrive(QStringLiteral("Google Drive gave an unexpected file id."));
  return id;
}

// The folder id goes between the quotes unescaped, so it must be a checked one; folderId gives
// only such ids.
QString fileQuery(const QString& folder) {
  return QStringLiteral("name='") + QString::fromLatin1(kDriveBackupFileName) + QStringLiteral("' and '") + folder +
         QStringLiteral("' in parents and trashed=false");
}

// One metadata part and one media part, as Drive's multipart upload takes them.
std::pair<QByteArray, QByteArray> multipartRelated(const DriveJson& metadata, const QByteArray& media) {
  // The media is not searched for the boundary; 64 random bits make it practically impossible that
  // the database contains it by chance, which would end the part early.
  const QByteArray boundary = QByteArrayLiteral("morvado_") + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
  const QByteArray body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" +
                          QByteArray::fromStdString(metadata.dump()) + "\r\n--" + boundary +
                          "\r\nContent-Type: application/x-sqlite3\r\n\r\n" + media + "\r\n--" + boundary + "--\r\n";
  return {body, "multipart/related; boundary=" + boundary};
}

}  // namespace

// The time is shown in UTC with English month names, whatever the system's locale: 14:07 UTC reads
// "02:07 PM".
QString driveBackupTimeText(const std::optional<QDateTime>& modified) {
  if (!modified) return QStringLiteral("Unknown");
  return QLocale::c().toString(modified->toUTC(), QStringLiteral("MMM dd, yyyy · hh:mm AP"));
}

// Whole kilobytes, rounded down: 2047 bytes read "1 KB" and 1023 read "0 KB". An unknown size gets
// a dash, so it can't be taken for an empty file.
QString driveBackupSizeText(const std::optional<qint64>& sizeBytes) {
  if (!sizeBytes) return QStringLiteral("—");
  return QString::number(*sizeBytes / 1024) + QStringLiteral(" KB");
}

// A missing token source and an empty token both count as not signed in. The bearer sits behind a
// shared pointer so that send can replace it through a const Session.
Task<GoogleDriveBackup::Session> GoogleDriveBackup::session() const {
  const QString token = deps_.accessToken ? co_await deps_.accessToken() : QString();
  if (token.isEmpty()) failDrive(QStringLiteral("Not signed in to Google Drive."));
  const std::optional<QUrl> base = kGoogleDriveAddress.resolve(*deps_.preferences);
  if (!base) failDrive(QStringLiteral("The address of Google Drive is not set."));
  co_return Session{*base, std::make_shared<QByteArray>(QByteArrayLiteral("Bearer ") + token.toUtf8())};
}

// Sends once and, on a 401, renews the token and sends once more. The first attempt gets copies of
// the arguments because the second needs them again.
Task<HttpResponse> GoogleDriveBackup::send(const Session& session, QByteArray method, QUrl url, QByteArray body,
                                           QByteArray contentType, std::optional<qint64> maxBodyBytes) const {
  HttpResponse response = co_await sendOnce(session, method, url, body, contentType, maxBodyBytes);
  // With no way to renew, the 401 goes back to the caller, which reports it like other failed
  // statuses.
  if (response.status != 401 || !deps_.renewAccessToken) co_return response;
  const QString renewed = co_await deps_.renewAccessToken();
  if (renewed.isEmpty()) failDrive(QStringLiteral("Your Google sign-in has expired. Sign in to Google again."));
  *session.bearer = QByteArrayLiteral("Bearer ") + renewed.toUtf8();
  HttpResponse retried = co_await sendOnce(session, std::move(method), std::move(url), std::move(body),
                                           std::move(contentType), maxBodyBytes);
  // Turned down with a token just renewed: renewing again would only go round; the owner's sign-in has to change.
  if (retried.status == 401) failDrive(QStringLiteral("Google Drive turned down the Google sign-in. Sign in to Google again."));
  co_return retried;
}

Task<HttpResponse> GoogleDriveBackup::sendOnce(const Session& session, QByteArray method, QUrl url, QByteArray body,
                                               QByteArray contentType, std::optional<qint64> maxBodyBytes) const {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Read from the session at each attempt, so the retry carries the renewed token.
  request.headers = {{"Authorization", *session.bearer}, {"X-Goog-AuthUser", "0"}};
  if (!contentType.isEmpty()) request.headers.append({"Content-Type", contentType});
  request.body = std::move(body);
  request.timeout = 120s;
  request.maxBodyBytes = maxBodyBytes;
  co_return co_await deps_.http->send(std::move(request));
}

// Only what `fields` asks for can be filled in; an absent or unusable name, time or size leaves
// that member unset. An answer without a "files" array counts as no files.
Task<std::vector<DriveBackupFile>> GoogleDriveBackup::list(const Session& session, QString query, QString fields,
                                                           QString orderBy) const {
  QList<QPair<QString, QString>> parameters = {
      {QStringLiteral("q"), query}, {QStringLiteral("fields"), fields}, {QStringLiteral("spaces"), QStringLiteral("drive")}};
  if (!orderBy.isEmpty()) parameters.append({QStringLiteral("orderBy"), orderBy});
  HttpResponse response =
      co_await send(session, "GET", driveUrl(session.base, QStringLiteral("/drive/v3/files"), parameters), {}, {});
  const DriveJson object = co_await decodedObject(std::move(response), QStringLiteral("list the backups"));
  std::vector<DriveBackupFile> files;
  if (!object.contains("files") || !object["files"].is_array()) co_return files;
  for (const DriveJson& file : object["files"]) {
    if (!file.is_object()) continue;
    // A missing or malformed id fails the whole listing instead of skipping the entry, because
    // callers put these ids straight into queries and paths.
    DriveBackupFile entry{.id = checkedId(fileIdOf(file, QStringLiteral("list the backups")))};
    if (file.contains("name") && file["name"].is_string()) {
      entry.name = outsideText(QString::fromStdString(file["name"].get<std::string>()), kMostDriveNameLength);
    }
    if (file.contains("modifiedTime") && file["modifiedTime"].is_string()) {
      const QDateTime time = QDateTime::fromString(QString::fromStdString(file["modifiedTime"].get<std::string>()), Qt::ISODateWithMs);
      if (time.isValid()) entry.modifiedTime = time.toUTC();
    }
    // Drive sends the size as a decimal text.
    if (file.contains("size")) {
      bool ok = false;
      // The text "2048" gives 2048, while "12a" or a fraction leaves `ok` false and the size
      // unknown.
      const qint64 size = file["size"].is_string() ? QString::fromStdString(file["size"].get<std::string>()).toLongLong(&ok)
                                                   : (file["size"].is_number_integer() ? (ok = true, file["size"].get<qint64>()) : 0);
      if (ok) entry.sizeBytes = size;
    }
    files.push_back(std::move(entry));
  }
  co_return files;
}

// Looks the folder up by name and type and creates it only when none is listed. If several match,
// the first one listed is used. Both ways out give a checked id.
Task<QString> GoogleDriveBackup::folderId(const Session& session) const {
  const std::vector<DriveBackupFile> folders = co_await list(
      session,
      QStringLiteral("name='") + QString::fromLatin1(kDriveBackupFolderName) + QStringLiteral("' and mimeType='") +
          kFolderMimeType + QStringLiteral("' and trashed=false"),
      QStringLiteral("files(id,name)"));
  if (!folders.empty()) co_return folders.front().id;
  const DriveJson metadata = {{"name", kDriveBackupFolderName}, {"mimeType", kFolderMimeType.toStdString()}};
  HttpResponse created =
      co_await send(session, "POST", driveUrl(session.base, QStringLiteral("/drive/v3/files"), {{QStringLiteral("fields"), QStringLiteral("id")}}),
                    QByteArray::fromStdString(metadata.dump()), "application/json; charset=UTF-8");
  const DriveJson folder = co_await decodedObject(std::move(created), QStringLiteral("create the folder"));
  co_return checkedId(fileIdOf(folder, QStringLiteral("create the folder")));
}

Task<void> GoogleDriveBackup::upload(QByteArray database) const {
  const Session drive = co_await session();
  const QString folder = co_await folderId(drive);
  const std::vector<DriveBackupFile> existing = co_await list(drive, fileQuery(folder), QStringLiteral("files(id)"));
  const QList<QPair<QString, QString>> parameters = {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                                                     {QStringLiteral("fields"), QStringLiteral("id")}};
  HttpResponse response;
  // An existing backup gets new content under its old id, so repeated uploads don't pile up files.
  // Only a new file names its parent; the existing one was found in the folder already.
  if (!existing.empty()) {
    const auto [body, type] = multipartRelated({{"name", kDriveBackupFileName}}, database);
    response = co_await send(drive, "PATCH",
                             driveUrl(drive.base, QStringLiteral("/upload/drive/v3/files/") + existing.front().id, parameters),
                             body, type);
  } else {
    const auto [body, type] =
        multipartRelated({{"name", kDriveBackupFileName}, {"parents", {folder.toStdString()}}}, database);
    response = co_await send(drive, "POST", driveUrl(drive.base, QStringLiteral("/upload/drive/v3/files"), parameters), body, type);
  }
  const DriveJson saved = co_await decodedObject(std::move(response), QStringLiteral("save the backup"));
  // Called for its check alone: a success status without a file id still counts as a failed save.
  fileIdOf(saved, QStringLiteral("save the backup"));
}

// Gives nullopt when the folder holds no backup. As the folder comes from folderId, this lookup
// creates it if it isn't there yet.
Task<std::optional<DriveBackupFile>> GoogleDriveBackup::newestBackup() const {
  const Session drive = co_await session();
  const QString folder = co_await folderId(drive);
  // The descending order is what makes the first entry the newest.
  const std::vector<DriveBackupFile> files = co_await list(
      drive, fileQuery(folder), QStringLiteral("files(id,name,modifiedTime,size)"), QStringLiteral("modifiedTime desc"));
  if (files.empty()) co_return std::nullopt;
  co_return files.front();
}

Task<QByteArray> GoogleDriveBackup::download(QString fileId) const {
  const Session drive = co_await session();
  const HttpResponse response = co_await send(
      drive, "GET", driveUrl(drive.base, QStringLiteral("/drive/v3/files/") + checkedId(fileId), {{QStringLiteral("alt"), QStringLiteral("media")}}),
      {}, {}, std::nullopt);
  // The status is checked here and not by decodedObject, because a successful body is the
  // database's bytes, not JSON.
  if (response.status < 200 || response.status > 299) {
    failDrive(QStringLiteral("Google Drive could not send the backup (HTTP %1)").arg(response.status));
  }
  co_return response.body;
}

}  // namespace morvado
