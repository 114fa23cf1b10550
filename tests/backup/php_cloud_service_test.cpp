/*
 * Runs the cloud backup client against a fake HTTP server and checks both the requests it sends
 * and what it makes of the answers. The fixture first stores the server's address and a company id
 * in the preferences; a test then registers an answer, runs a service call to completion and
 * inspects the recorded request, the result or the exception. Expected signatures come from the
 * openssl command, so the client's own hashing is not used to check itself. Failed uploads and
 * downloads throw an error with a readable sentence, while a failed info request yields an empty
 * optional.
 */
#include "core/services/backup/php_cloud_service.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace morvado::testing {
namespace {

// The key contains a non-ASCII character, so its encoding matters: the key hash is expected over
// the UTF-8 bytes, and another encoding would give a different digest.
const QString kAccountKey = QStringLiteral("shop-secret-ॐ-42");

// The signature as a person checks it by hand: openssl over the canonical text.
QByteArray opensslHmac(const QString& key, const QByteArray& canonical) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-hmac"), key});
  openssl.write(canonical);
  // Closing the channel gives openssl its end of input; without it dgst would keep waiting for
  // more text until the wait below runs out.
  openssl.closeWriteChannel();
  openssl.waitForFinished(30000);
  const QByteArray out = openssl.readAllStandardOutput().trimmed();
  // The digest is the part after the last space, so output such as "(stdin)= ab12" yields "ab12".
  // With no space, lastIndexOf gives -1 and the whole output is returned.
  return out.mid(out.lastIndexOf(' ') + 1);
}

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

class PhpCloudServiceTest : public ::testing::Test {
 protected:
  PhpCloudServiceTest() : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
    runTaskToCompletion(preferences->load());
    runTaskToCompletion(preferences->setString(QStringLiteral("maker_api_base_url"), server.baseUrl().toString()));
    runTaskToCompletion(preferences->setString(QStringLiteral("company_id"), QStringLiteral("cmp_77")));
  }

  // Builds a new service for each call, so anything that must survive between calls has to come
  // from the shared preferences. The two lambdas read the fixture's fields when they are invoked,
  // which lets a test change the key or token beforehand. The temporary service lives until the
  // end of the calling expression, long enough for runTaskToCompletion to finish.
  PhpCloudService service() {
    return PhpCloudService({.http = http,
                            .preferences = preferences,
                            .clock = clock,
                            .accountKey = [this]() -> Task<QString> { co_return accountKey; },
                            .idToken = [this]() -> Task<QString> { co_return idToken; }});
  }

  // The request the server got, checked the way the server checks it.
  void expectSignedAsTheServerChecks(const HttpRequest& request, const QByteArray& bodyHash, const QString& signedPath) {
    // The signed text has six parts joined by bars: method, path, company, timestamp, nonce and
    // body hash, for example "GET|/api/backup/info|cmp_77|" followed by the last three. The
    // timestamp and nonce are taken from the request itself, since the nonce cannot be predicted;
    // the checks below then hold both to their expected form.
    const QByteArray canonical = request.method + '|' + signedPath.toUtf8() + "|cmp_77|" +
                                 request.headers.value("x-morv-timestamp") + '|' + request.headers.value("x-morv-nonce") +
                                 '|' + bodyHash;
    EXPECT_EQ(request.headers.value("x-morv-signature"), opensslHmac(kAccountKey, canonical));
    EXPECT_EQ(request.headers.value("x-morv-company"), "cmp_77");
    // The fake clock supplies the expected time, so this holds as long as a test does not move the
    // clock between the call and this check.
    EXPECT_EQ(request.headers.value("x-morv-timestamp"), QByteArray::number(clock->nowSeconds()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{12}$")).match(request.headers.value("x-morv-nonce")).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^dev_[0-9]+_[0-9]+$")).match(request.headers.value("x-morv-device")).hasMatch());
    EXPECT_EQ(request.headers.value("x-morv-backup-key-hash"), sha256(kAccountKey.toUtf8()));
  }

  // Writes the bytes under one fixed name, replacing what an earlier call in the same test wrote.
  // The local QFile closes on return, so the content is flushed before the service opens the path.
  QString databaseFile(const QByteArray& bytes) {
    const QString path = QDir(folder.path()).filePath(QStringLiteral("snapshot.sqlite"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  // The declaration order matters: the folder must exist before the constructor asks it for the
  // preferences file, and the clock before the HTTP client that receives it.
  TempAppFolder folder;
  FakeHttpServer server;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>(clock);
  std::shared_ptr<Preferences> preferences;
  QString accountKey = kAccountKey;
  // Left empty, this makes a request go out without the x-firebase-idtoken header, as the upload
  // test checks.
  QString idToken;
};

TEST_F(PhpCloudServiceTest, AnUploadIsOneSignedMultipartFileTheServerAccepts) {
  server.respond("POST", "/api/backup/upload.php", {.status = 200, .body = R"({"ok": true})"});
  // The explicit length of 16 keeps the zero byte that ends the SQLite header; without it the
  // array would stop at 15 bytes. With the filler the file is 16 + 4080 = 4096 bytes.
  const QByteArray database = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'x');

  runTaskToCompletion(service().uploadBackupFile(databaseFile(database)));

  ASSERT_EQ(server.requests().size(), 1u);
  const HttpRequest& request = server.requests()[0];
  // The signature covers the hash of the file's own bytes, not of the multipart body around them,
  // and a path without the ".php" that the request was sent to.
  expectSignedAsTheServerChecks(request, sha256(database), QStringLiteral("/api/backup/upload"));
  const QByteArray type = request.headers.value("content-type");
  ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
  // The client picks the boundary, so it is read back from the header before the whole body is
  // compared byte for byte.
  const QByteArray boundary = type.mid(type.indexOf('=') + 1);
  EXPECT_EQ(request.body,
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"backup_file\"; filename=\"morvado_backup.sqlite\""
                "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                database + "\r\n--" + boundary + "--\r\n");
  EXPECT_FALSE(request.headers.contains("x-firebase-idtoken"));
}

TEST_F(PhpCloudServiceTest, AGetSignsTheEmptyBodyAndCarriesTheSignedInUsersTokenAndOneDeviceId) {
  server.respond("GET", "/api/backup/info.php",
                 {.status = 200, .body = R"({"lastBackupAt": "yesterday", "sizeBytes": 1536, "deviceName": "Counter 1"})"});
  idToken = QStringLiteral("id-token-abc");

  // Each call uses its own service object. An equal device id therefore has to come from the
  // preferences, while the nonce must differ from one request to the next.
  const auto first = runTaskToCompletion(service().getBackupInfo());
  const auto second = runTaskToCompletion(service().getBackupInfo());

  ASSERT_EQ(server.requests().size(), 2u);
  // Written out instead of computed, so the hash a GET signs for its empty body is pinned to a
  // fixed value.
  const QByteArray emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  expectSignedAsTheServerChecks(server.requests()[0], emptyHash, QStringLiteral("/api/backup/info"));
  EXPECT_EQ(server.requests()[0].headers.value("x-firebase-idtoken"), "id-token-abc");
  EXPECT_EQ(server.requests()[0].headers.value("x-morv-device"), server.requests()[1].headers.value("x-morv-device"));
  EXPECT_EQ(preferences->getString(QStringLiteral("php_cloud_device_id")),
            QString::fromUtf8(server.requests()[0].headers.value("x-morv-device")));
  EXPECT_NE(server.requests()[0].headers.value("x-morv-nonce"), server.requests()[1].headers.value("x-morv-nonce"));
  // 1536 bytes divided by 1024 gives "1.5 KB". The text "yesterday" does not parse as a date and
  // is passed on unchanged.
  EXPECT_EQ(first, (CloudBackupInfo{.time = "yesterday", .size = "1.5 KB", .device = "Counter 1"}));
  EXPECT_EQ(second, first);
}

TEST_F(PhpCloudServiceTest, BackupInfoIsNoneOnAnyFailureAndShowsADateInLocalTime) {
  server.respond("GET", "/api/backup/info.php", {.status = 404, .body = "<html>Not here</html>"});
  EXPECT_EQ(runTaskToCompletion(service().getBackupInfo()), std::nullopt);

  // The answer leaves out the size and the device name, so both fall back to placeholder texts.
  // The expected time is built in UTC and then converted, which keeps the check valid in whatever
  // time zone the test runs.
  server.respond("GET", "/api/backup/info.php", {.status = 200, .body = R"({"lastBackupAt": "2026-03-14T04:00:00.250Z"})"});
  const auto info = runTaskToCompletion(service().getBackupInfo());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->time, QDateTime(QDate(2026, 3, 14), QTime(4, 0, 0, 250), Qt::UTC)
                            .toLocalTime()
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
  EXPECT_EQ(info->size, QStringLiteral("—"));
  EXPECT_EQ(info->device, QStringLiteral("Unknown"));

  // A size of the wrong type discards the whole answer, although the date text alone would have
  // been accepted.
  server.respond("GET", "/api/backup/info.php", {.status = 200, .body = R"({"lastBackupAt": "x", "sizeBytes": "big"})"});
  EXPECT_EQ(runTaskToCompletion(service().getBackupInfo()), std::nullopt);
}

TEST_F(PhpCloudServiceTest, TheLatestBackupIsTheDatabaseTheServerSends) {
  // The header followed by filler is enough to be accepted as a backup, and the bytes must come
  // back unchanged.
  const QByteArray database = QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'd');
  server.respond("GET", "/api/backup/latest.php", {.status = 200, .body = database});
  EXPECT_EQ(runTaskToCompletion(service().downloadLatestBackup()), database);
  expectSignedAsTheServerChecks(server.requests()[0], sha256({}), QStringLiteral("/api/backup/latest"));
}

TEST_F(PhpCloudServiceTest, ServerAnswersThatAreNoSuccessFailWithTheirSentence) {
  // The cases show which message wins. An error text in the JSON is used as it stands; otherwise a
  // general sentence is used, with the HTTP status added when the status is a failure or the
  // upload's answer is not JSON. A download that succeeds by status must still begin like a SQLite
  // file.
  const struct {
    const char* name;
    QByteArray method;
    QString path;
    int status;
    QByteArray body;
    const char* message;
  } cases[] = {
      {"upload answered by an HTML 404", "POST", "/api/backup/upload.php", 404, "<html></html>",
       "Cloud backup upload failed: invalid JSON response (HTTP 404)"},
      {"upload not ok without a reason", "POST", "/api/backup/upload.php", 200, R"({"ok": false})",
       "Cloud backup upload failed"},
      {"upload not ok with a reason", "POST", "/api/backup/upload.php", 200, R"({"ok": false, "error": "Quota full"})",
       "Quota full"},
      {"upload refused without a reason", "POST", "/api/backup/upload.php", 403, R"({})",
       "Cloud backup upload failed (HTTP 403)"},
      {"latest with an error object", "GET", "/api/backup/latest.php", 200, R"({"error": "No backup yet"})",
       "No backup yet"},
      {"latest as an HTML page", "GET", "/api/backup/latest.php", 200, "<html>hello</html>",
       "Server did not return a valid SQLite backup."},
      {"latest failing without JSON", "GET", "/api/backup/latest.php", 503, "busy",
       "Cloud backup download failed: HTTP 503"},
  };
  const QString file = databaseFile(QByteArray("SQLite format 3\0", 16));
  for (const auto& answer : cases) {
    SCOPED_TRACE(answer.name);
    server.respond(answer.method, answer.path, {.status = answer.status, .body = answer.body});
    try {
      if (answer.method == "POST") {
        runTaskToCompletion(service().uploadBackupFile(file));
      } else {
        runTaskToCompletion(service().downloadLatestBackup());
      }
      // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still
      // run.
      ADD_FAILURE() << "succeeded";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(answer.message));
    }
  }
}

// The maker's answers are held to what a JSON answer weighs, and their texts reach the owner without controls.
TEST_F(PhpCloudServiceTest, AnswersAreHeldToTheSizeOfAJsonAnswerAndTheirTextsCleaned) {
  // The padding alone fills the limit, so the JSON text around it takes the body just over.
  const QByteArray padding(kMaxJsonAnswerBytes, 'x');
  const QString file = databaseFile(QByteArray("SQLite format 3\0", 16));
  server.respond("POST", "/api/backup/upload.php", {.status = 200, .body = R"({"ok": true, "pad": ")" + padding + "\"}"});
  EXPECT_THROW(runTaskToCompletion(service().uploadBackupFile(file)), HttpBodyTooLarge);

  server.respond("POST", "/api/backup/upload.php",
                 {.status = 403, .body = "{\"error\": \"Quota\\u0000 full\\u202e\\r\\nfor \\u001b[2Jnow\"}"});
  try {
    runTaskToCompletion(service().uploadBackupFile(file));
    ADD_FAILURE() << "succeeded";
  } catch (const std::runtime_error& error) {
    // The zero byte, the direction override and the escape character are dropped, and the line
    // break becomes one space. The printable "[2J" after the escape character stays.
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Quota full for [2Jnow"));
  }

  server.respond("GET", "/api/backup/info.php",
                 {.status = 200,
                  .body = "{\"lastBackupAt\": \"yesterday\\u202e\", \"deviceName\": \"Counter\\r\\n1\\u200f\", \"pad\": \"" +
                          padding.left(1000) + "\"}"});
  const std::optional<CloudBackupInfo> info = runTaskToCompletion(service().getBackupInfo());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->time, QStringLiteral("yesterday"));
  EXPECT_EQ(info->device, QStringLiteral("Counter 1"));
  // The info call meets the same limit as the upload, but reports it as no info instead of letting
  // HttpBodyTooLarge through.
  server.respond("GET", "/api/backup/info.php",
                 {.status = 200, .body = R"({"lastBackupAt": "2026-03-14T04:00:00Z", "pad": ")" + padding + "\"}"});
  EXPECT_EQ(runTaskToCompletion(service().getBackupInfo()), std::nullopt);
}

TEST_F(PhpCloudServiceTest, WithoutACompanyOrAnAccountKeyNothingIsSent) {
  // The account key is still set at this point, so the refusal can be due to the company alone.
  // Afterwards the company is restored and the key cleared, to test the other condition by itself.
  runTaskToCompletion(preferences->setString(QStringLiteral("company_id"), QString()));
  try {
    runTaskToCompletion(service().downloadLatestBackup());
    ADD_FAILURE() << "sent";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Company is not linked.");
  }
  runTaskToCompletion(preferences->setString(QStringLiteral("company_id"), QStringLiteral("cmp_77")));
  accountKey.clear();
  try {
    runTaskToCompletion(service().downloadLatestBackup());
    ADD_FAILURE() << "sent";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "The shop's cloud account key is not set.");
  }
  // Both refusals must happen before any network traffic, so the server has recorded nothing.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace morvado::testing
