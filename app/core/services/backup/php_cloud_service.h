// PhpCloudService: the client of the maker's backup API, which keeps each
// shop's latest database file. Every request is signed with the shop's cloud
// account key (HMAC-SHA256 over "METHOD|path|company|time|nonce|sha256(body)")
// and names the shop, this register and, when one is signed in, the cloud user.
//
//   co_await container.read(phpCloudServiceProvider)->uploadBackupFile(snapshotFile);
//   QByteArray database = co_await service->downloadLatestBackup();   // begins "SQLite format 3"
//   std::optional<CloudBackupInfo> info = co_await service->getBackupInfo();   // none on any failure
//
// The account key is read from the secure store each time and never logged,
// shown or put into a backup. Failures are std::runtime_error with the
// sentence for the user. JSON answers are held to kMaxJsonAnswerBytes and read
// off the UI thread; the texts they carry are made fit to show (outsideText).
#pragma once

#include "core/providers/provider.h"
#include "core/services/backup/secure_text.h"
#include "core/services/cloud/auth_service.h"
#include "core/services/http_client.h"
#include "core/services/platform_messenger.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvado {

inline const ServiceAddress kMakerApiAddress{"maker_api_base_url", build::kMakerApiBaseUrl};

struct CloudBackupInfo {
  QString time;    // local "yyyy-MM-dd HH:mm:ss.zzz", or the server's text when it is no date
  QString size;    // "1.5 KB", or "—"
  QString device;  // or "Unknown"

  bool operator==(const CloudBackupInfo&) const = default;
};

class PhpCloudService {
 public:
  struct Dependencies {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Preferences> preferences;  // loaded; the company id, `php_cloud_device_id`, the base address
    std::shared_ptr<Clock> clock;
    std::function<Task<QString>()> accountKey;  // the shop's cloud account key; empty when none is set
    std::function<Task<QString>()> idToken;     // the signed-in cloud user's ID token; empty when none
  };

  explicit PhpCloudService(Dependencies dependencies) : deps_(std::move(dependencies)) {}
  virtual ~PhpCloudService() = default;

  virtual Task<void> uploadBackupFile(QString databaseFile) const;
  virtual Task<QByteArray> downloadLatestBackup() const;
  virtual Task<std::optional<CloudBackupInfo>> getBackupInfo() const;

  // The request headers over `body`, in the order the server reads them.
  Task<HttpHeaders> signedHeaders(QByteArray body, QByteArray method, QString signedPath) const;

 private:
  Task<QString> deviceId() const;
  // `maxBodyBytes`: none for a database, kMaxJsonAnswerBytes for a JSON answer.
  Task<HttpResponse> signedGet(QString signedPath, QString urlPath, std::chrono::milliseconds timeout,
                               std::optional<qint64> maxBodyBytes) const;
  QUrl endpoint(const QString& urlPath) const;

  Dependencies deps_;
};

// The signature of a canonical text with a key, as 64 lowercase hex digits.
QByteArray cloudRequestSignature(const QByteArray& key, const QByteArray& canonical);

// A byte sequence is a database when it has 16 bytes or more and begins with "SQLite format 3".
bool looksLikeSqliteFile(const QByteArray& head);

extern const Provider<std::shared_ptr<PhpCloudService>> phpCloudServiceProvider;

}  // namespace morvado
