/*
 * Stores the shop's database in the Morvado cloud, fetches the latest copy back and reads when it
 * was made. Each call builds its address with endpoint and its proof with signedHeaders, which
 * signs method, path, company, time, nonce and body hash with the shop's account key. JSON answers
 * pass through ensureJsonOk, which turns a refusal into a sentence for the owner; a download is
 * instead checked for the SQLite header. Upload and download throw std::runtime_error on failure,
 * while getBackupInfo answers none.
 */
#include "core/services/backup/php_cloud_service.h"

#include "core/services/outside_json.h"
#include "core/utils/background.h"
#include "core/utils/outside_text.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <stdexcept>

namespace morvado {

namespace {

using CloudJson = nlohmann::json;
using namespace std::chrono_literals;

// Kept in the preferences, so the device has the same ID after a restart.
const QString kDeviceIdKey = QStringLiteral("php_cloud_device_id");
// A server's sentence as the owner reads it, and a device's name or a time the server wrote.
constexpr qsizetype kMostCloudMessageLength = 200;
constexpr qsizetype kMostCloudNameLength = 60;

// Marked noreturn, so callers can use a value right after the test that failed without it.
[[noreturn]] void failCloud(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

QByteArray sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Twelve characters from 36. The array also holds a closing zero byte at index 36, which
// bounded(36) never picks.
QByteArray randomNonce() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray nonce;
  for (int i = 0; i < 12; ++i) nonce.append(kAlphabet[QRandomGenerator::system()->bounded(36)]);
  return nonce;
}

bool succeeded(int status) { return status >= 200 && status <= 299; }

// None for broken JSON and also for valid JSON that is not an object, such as a list or a bare
// text.
Task<std::optional<CloudJson>> jsonObjectOf(QByteArray body) {
  CloudJson decoded = co_await outsideJson(std::move(body));
  if (decoded.is_discarded() || !decoded.is_object()) co_return std::nullopt;
  co_return decoded;
}

// Anything but a string is shown as its JSON text, so an error of 42 reads "42", and an object
// appears with its braces.
QString textOf(const CloudJson& value, qsizetype most) {
  return outsideText(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                       : QString::fromStdString(value.dump()),
                     most);
}

// The sentence of a failed answer; a body too large for a JSON answer (a database) has none.
Task<std::optional<QString>> apiErrorMessage(HttpResponse response) {
  // Checked before parsing, because downloads come without a cap and the body may be a whole
  // database.
  if (response.body.size() > kMaxJsonAnswerBytes) co_return std::nullopt;
  const auto object = co_await jsonObjectOf(std::move(response.body));
  if (!object || !object->contains("error") || (*object)["error"].is_null()) co_return std::nullopt;
  co_return textOf((*object)["error"], kMostCloudMessageLength);
}

// Returns the object only for a 2xx status without "ok": false. A 200 with {"ok": false, "error":
// "Disk full"} throws "Disk full"; without an error text the context is the message. A missing
// "ok", or one that is not a boolean, counts as success.
Task<CloudJson> ensureJsonOk(HttpResponse response, QString context) {
  const auto object = co_await jsonObjectOf(response.body);
  const QString status = QString::number(response.status);
  if (!object) failCloud(context + QStringLiteral(": invalid JSON response (HTTP ") + status + QStringLiteral(")"));
  const auto error = object->find("error");
  const bool hasError = error != object->end() && !error->is_null();
  if (!succeeded(response.status)) {
    failCloud(hasError ? textOf(*error, kMostCloudMessageLength)
                       : context + QStringLiteral(" (HTTP ") + status + QStringLiteral(")"));
  }
  const auto ok = object->find("ok");
  if (ok != object->end() && ok->is_boolean() && !ok->get<bool>()) {
    failCloud(hasError ? textOf(*error, kMostCloudMessageLength) : context);
  }
  co_return *object;
}

// For a device two hours ahead of UTC, 10:00 UTC reads "12:00:00.000" on the same date.
QString localTimeText(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace

// Qt takes the message first and the key second, the reverse of this function's parameters. The
// result is 64 lowercase hex digits.
QByteArray cloudRequestSignature(const QByteArray& key, const QByteArray& canonical) {
  return QMessageAuthenticationCode::hash(canonical, key, QCryptographicHash::Sha256).toHex();
}

// An SQLite file starts with these 15 characters and a zero byte, 16 in all. This tells a database
// from a JSON or HTML answer; it does not show that the rest is whole.
bool looksLikeSqliteFile(const QByteArray& head) {
  return head.size() >= 16 && head.startsWith(QByteArrayLiteral("SQLite format 3"));
}

// Slashes at the end of the base are dropped because urlPath brings its own at the start.
QUrl PhpCloudService::endpoint(const QString& urlPath) const {
  const std::optional<QUrl> base = kMakerApiAddress.resolve(*deps_.preferences);
  if (!base) failCloud(QStringLiteral("The address of the Morvado cloud is not set."));
  QString text = base->toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return QUrl(text + urlPath);
}

// Made on first use and stored before it is returned; later calls give the stored one.
Task<QString> PhpCloudService::deviceId() const {
  const QString stored = deps_.preferences->getString(kDeviceIdKey).value_or(QString());
  if (!stored.isEmpty()) co_return stored;
  const qint64 micros = deps_.clock->nowMillis() * 1000;
  // The mask keeps 31 bits, so the last number lies between 0 and 2147483647. The time alone could
  // be the same on two devices.
  const QString made = QStringLiteral("dev_%1_%2").arg(micros).arg(QRandomGenerator::system()->generate() & 0x7fffffffu);
  co_await deps_.preferences->setString(kDeviceIdKey, made);
  co_return made;
}

// Throws when no company is linked or no account key is set, so no unsigned request goes out.
// signedPath is the path as signed, which may differ from the one in the URL.
Task<HttpHeaders> PhpCloudService::signedHeaders(QByteArray body, QByteArray method, QString signedPath) const {
  const QString company = deps_.preferences->getString(AuthService::kCompanyIdKey).value_or(QString()).trimmed();
  if (company.isEmpty()) failCloud(QStringLiteral("Company is not linked."));
  const QString key = deps_.accountKey ? co_await deps_.accountKey() : QString();
  if (key.isEmpty()) failCloud(QStringLiteral("The shop's cloud account key is not set."));
  const QByteArray timestamp = QByteArray::number(deps_.clock->nowSeconds());
  const QByteArray nonce = randomNonce();
  // The server has to rebuild this text exactly, so order, separators and upper-case method are
  // fixed. For example "GET|/api/backup/info|42|1700000000|", then the nonce, "|" and the body
  // hash; a GET uses the hash of empty bytes.
  const QByteArray canonical = method.toUpper() + '|' + signedPath.toUtf8() + '|' + company.toUtf8() + '|' + timestamp +
                               '|' + nonce + '|' + sha256Hex(body);
  const QString device = co_await deviceId();
  // Timestamp and nonce must be the very values signed above. Content-Type must stay first,
  // because uploadBackupFile replaces entry 0. The key itself is not sent, only its hash and the
  // signature made with it.
  HttpHeaders headers = {
      {"Content-Type", "application/json"},
      {"X-Morv-Company", company.toUtf8()},
      {"X-Morv-Timestamp", timestamp},
      {"X-Morv-Nonce", nonce},
      {"X-Morv-Signature", cloudRequestSignature(key.toUtf8(), canonical)},
      {"X-Morv-Device", device.toUtf8()},
      {"X-Morv-Backup-Key-Hash", sha256Hex(key.toUtf8())},
  };
  // Optional, unlike the account key: without a token the header is left out and the request still
  // goes.
  const QString token = deps_.idToken ? co_await deps_.idToken() : QString();
  if (!token.isEmpty()) headers.append({"X-Firebase-IdToken", token.toUtf8()});
  co_return headers;
}

// The signed path has no ".php" while the URL does; swapping the two would break the signature. A
// maxBodyBytes of none lifts the cap.
Task<HttpResponse> PhpCloudService::signedGet(QString signedPath, QString urlPath, std::chrono::milliseconds timeout,
                                              std::optional<qint64> maxBodyBytes) const {
  HttpRequest request;
  request.url = endpoint(urlPath);
  request.headers = co_await signedHeaders({}, "GET", signedPath);
  request.timeout = timeout;
  request.maxBodyBytes = maxBodyBytes;
  co_return co_await deps_.http->send(std::move(request));
}

Task<void> PhpCloudService::uploadBackupFile(QString databaseFile) const {
  // Reading a whole database can take long, so it happens off the calling thread. The path is
  // captured by value, as the work runs apart from this frame.
  const QByteArray bytes = co_await runInBackground([databaseFile] {
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly)) failCloud(QStringLiteral("Database not found"));
    return file.readAll();
  });
  HttpRequest request;
  request.method = "POST";
  request.url = endpoint(QStringLiteral("/api/backup/upload.php"));
  request.timeout = 45s;
  request.maxBodyBytes = kMaxJsonAnswerBytes;
  // Signs the bare database bytes, not the multipart body built below, so the hash covers the file
  // without boundary and part headers.
  request.headers = co_await signedHeaders(bytes, "POST", QStringLiteral("/api/backup/upload"));
  // Must not occur inside the database, or the server would cut the file there; 24 random
  // characters make that practically impossible.
  const QByteArray boundary = QByteArrayLiteral("morvado-") + randomNonce() + randomNonce();
  // Replaces the JSON type that signedHeaders puts first. Content-Type is not part of the signed
  // text, so the signature still holds.
  request.headers[0].second = QByteArrayLiteral("multipart/form-data; boundary=") + boundary;
  // The blank line ends the part's headers, and the line break before the closing boundary belongs
  // to the boundary, not to the file.
  request.body = QByteArrayLiteral("--") + boundary +
                 "\r\nContent-Disposition: form-data; name=\"backup_file\"; filename=\"morvado_backup.sqlite\""
                 "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                 bytes + "\r\n--" + boundary + "--\r\n";
  HttpResponse response = co_await deps_.http->send(std::move(request));
  // The object is not needed; the call is there to throw when the server refused the file.
  co_await ensureJsonOk(std::move(response), QStringLiteral("Cloud backup upload failed"));
}

// Returns the bytes only, leaving it to the caller to put them in place. There is no size cap,
// since a database may be larger than any JSON answer, and the time limit is 120 seconds.
Task<QByteArray> PhpCloudService::downloadLatestBackup() const {
  const HttpResponse response =
      co_await signedGet(QStringLiteral("/api/backup/latest"), QStringLiteral("/api/backup/latest.php"), 120s, {});
  if (!succeeded(response.status)) {
    const std::optional<QString> reason = co_await apiErrorMessage(response);
    failCloud(reason.value_or(QStringLiteral("Cloud backup download failed: HTTP ") + QString::number(response.status)));
  }
  // A 2xx answer can still carry JSON instead of a database. Its "error" text is shown if it has
  // one, otherwise the general sentence.
  if (!looksLikeSqliteFile(response.body)) {
    const std::optional<QString> reason = co_await apiErrorMessage(response);
    failCloud(reason.value_or(QStringLiteral("Server did not return a valid SQLite backup.")));
  }
  co_return response.body;
}

// None stands both for no backup and for any failure, from a missing key to a bad answer, so
// callers cannot tell these apart.
Task<std::optional<CloudBackupInfo>> PhpCloudService::getBackupInfo() const {
  std::optional<CloudBackupInfo> info;
  try {
    HttpResponse response = co_await signedGet(QStringLiteral("/api/backup/info"),
                                                QStringLiteral("/api/backup/info.php"), 30s, kMaxJsonAnswerBytes);
    const CloudJson object =
        co_await ensureJsonOk(std::move(response), QStringLiteral("Failed to read cloud backup info"));
    const auto last = object.find("lastBackupAt");
    // An answer without a time, or with null, means that there is no backup to describe, whatever
    // else it holds.
    if (last != object.end() && !last->is_null()) {
      const QString lastText = textOf(*last, kMostCloudNameLength);
      const QDateTime parsed = QDateTime::fromString(lastText, Qt::ISODateWithMs);
      // A time that is not in ISO form is shown as the server wrote it, cut to the length limit.
      CloudBackupInfo built{.time = parsed.isValid() ? localTimeText(parsed) : lastText,
                            .size = QStringLiteral("—"),
                            .device = QStringLiteral("Unknown")};
      const auto size = object.find("sizeBytes");
      if (size != object.end() && !size->is_null()) {
        // This throw ends in the catch below, so a size that is not a number makes the whole
        // answer none, not just the size.
        if (!size->is_number()) failCloud(QStringLiteral("Failed to read cloud backup info"));
        // Kilobytes of 1024 with one decimal: 1536 bytes show "1.5 KB".
        built.size = QString::number(size->get<double>() / 1024.0, 'f', 1) + QStringLiteral(" KB");
      }
      const auto device = object.find("deviceName");
      if (device != object.end() && !device->is_null()) built.device = textOf(*device, kMostCloudNameLength);
      info = built;
    }
  } catch (const std::exception&) {
    info.reset();
  }
  co_return info;
}

// The key and the ID token are fetched anew through callbacks for each signed request, so a
// changed key or a renewed token takes effect without building the service again.
const Provider<std::shared_ptr<PhpCloudService>> phpCloudServiceProvider{
    "phpCloudServiceProvider", [](Ref& ref) {
      std::shared_ptr<PlatformMessenger> messenger = ref.read(platformMessengerProvider);
      std::shared_ptr<AuthService> auth = ref.read(authServiceProvider);
      return std::make_shared<PhpCloudService>(PhpCloudService::Dependencies{
          .http = ref.read(httpClientProvider),
          .preferences = ref.read(preferencesProvider),
          .clock = ref.read(clockProvider),
          .accountKey = [messenger] { return readSecureText(messenger, QString::fromLatin1(kCloudAccountKeyName)); },
          .idToken = [auth] { return auth->idToken(); }});
    }};

}  // namespace morvado
