/*
 * Runs two independent background senders, both started once and driven by the app's clock. The
 * dashboard sync uploads a signed summary of the shop soon after start, at a fixed period and
 * after bill changes have settled; syncNow() checks whether it may run and push() builds and
 * sends. Its outcome goes to the last-sync and error providers. The usage heartbeat posts a small
 * unsigned description of the installation, and its failures go to the log alone.
 */
#include "features/owner/data/owner_dashboard_sync.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/services/outside_json.h"
#include "core/utils/build_settings.h"
#include "core/utils/completer.h"
#include "core/utils/outside_text.h"
#include "features/inventory/data/business_type.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/owner/data/owner_dashboard_settings.h"
#include "features/owner/data/owner_summary.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <nlohmann/json.hpp>

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <chrono>

namespace morvado {

namespace {

using namespace std::chrono_literals;
using PushJson = nlohmann::ordered_json;

constexpr auto kPushPeriod = 300s;
constexpr auto kAfterChanges = 20s;
constexpr auto kFirstPush = 15s;
constexpr auto kPushTimeout = 20s;
constexpr auto kTablesWait = 5s;
constexpr auto kFirstHeartbeat = 30s;
constexpr auto kHeartbeatPeriod = 12h;
constexpr auto kHeartbeatTimeout = 15s;
const QString kInstallIdKey = QStringLiteral("install_id_v1");
// The cloud's sentence for a refused push, as the owner reads it.
constexpr qsizetype kMostErrorLength = 200;

// A host name that is empty or just spaces becomes "Register".
QString deviceName() {
  const QString host = QHostInfo::localHostName().trimmed();
  return host.isEmpty() ? QStringLiteral("Register") : host;
}

// The table list, or none when it does not come within the wait.
Task<std::vector<TableOverview>> tablesWithin(ProviderContainer* container, std::shared_ptr<Clock> clock) {
  // The load and the timer race to complete this one result, and the isCompleted() checks let the
  // later one pass without effect. If loading takes 7 s, the caller gets an empty list at 5 s and
  // the tables that arrive at 7 s are dropped.
  auto done = std::make_shared<Completer<std::vector<TableOverview>>>();
  Task<std::vector<TableOverview>> first = done->task();
  // The pointers are passed as arguments, not captured: the lambda object is gone after this
  // statement, while its coroutine may still be suspended.
  spawn([](ProviderContainer* c, std::shared_ptr<Completer<std::vector<TableOverview>>> out) -> Task<void> {
    std::vector<TableOverview> tables;
    try {
      tables = co_await loadTableOverviews(*c);
    } catch (...) {
      // A failed load counts as no tables, so the rest of the summary can still be sent.
      tables.clear();
    }
    if (!out->isCompleted()) out->complete(std::move(tables));
  }(container, done));
  // Kept in a local so that the timer stays in force during the await below.
  const Subscription limit = clock->singleShot(kTablesWait, [done] {
    if (!done->isCompleted()) done->complete(std::vector<TableOverview>{});
  });
  co_return co_await std::move(first);
}

}  // namespace

// A second call does nothing. Apart from changes, pushes fall due 15 s, 300 s and 600 s after the
// start, and so on.
void OwnerDashboardSync::start() {
  if (started_ || !container_) return;
  started_ = true;
  auto clock = container_->read(clockProvider);
  periodic_ = clock->periodic(kPushPeriod, [this] { spawn([](OwnerDashboardSync* self) -> Task<void> {
                                                 co_await self->syncNow();
                                               }(this)); });
  auto skipFirst = std::make_shared<bool>(true);
  // The query's result is of no use; it is watched for the three tables named with it, whose
  // changes make it report again.
  changes_ = container_->read(appDatabaseProvider)
                 ->customSelect(QStringLiteral("SELECT 1"), {},
                                {QStringLiteral("bills"), QStringLiteral("held_bills"), QStringLiteral("sales_returns")})
                 .watch()
                 .listen([this, skipFirst](const std::vector<QueryRow>&) {
                   // The first report is the query's initial result, not a change. The flag is
                   // shared so that the lambda can alter it from one call to the next.
                   if (*skipFirst) {
                     *skipFirst = false;
                     return;
                   }
                   pushLater();
                 });
  first_ = clock->singleShot(kFirstPush, [this] { spawn([](OwnerDashboardSync* self) -> Task<void> {
                                            co_await self->syncNow();
                                          }(this)); });
}

// Replacing debounce_ drops the timer still waiting, so a burst of changes ends in one push:
// changes at 0 s and 15 s give a push at 35 s.
void OwnerDashboardSync::pushLater() {
  debounce_ = container_->read(clockProvider)->singleShot(kAfterChanges, [this] {
    spawn([](OwnerDashboardSync* self) -> Task<void> { co_await self->syncNow(); }(this));
  });
}

void OwnerDashboardSync::dispose() {
  periodic_ = {};
  debounce_ = {};
  changes_ = {};
}

// Returns true only after an accepted upload. With sharing switched off or no device id stored it
// returns false and leaves the error text alone, as neither is a failed upload.
Task<bool> OwnerDashboardSync::syncNow() {
  if (running_ || !container_) co_return false;
  if (!container_->notifier(ownerDashboardEnabledProvider)->state()) co_return false;
  auto preferences = container_->read(preferencesProvider);
  co_await preferences->load();
  if (!preferences->containsKey(QStringLiteral("php_cloud_device_id"))) co_return false;
  running_ = true;
  bool uploaded = false;
  try {
    uploaded = co_await push();
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Owner dashboard sync failed: ") + QString::fromUtf8(error.what()));
    container_->notifier(ownerDashboardErrorProvider)->set(QStringLiteral("No internet connection"));
  }
  running_ = false;
  co_return uploaded;
}

// Expects loaded preferences, which syncNow() sees to. A missing base address or shop account
// gives false with no error set; a refusal by the server sets one.
Task<bool> OwnerDashboardSync::push() {
  auto preferences = container_->read(preferencesProvider);
  const std::shared_ptr<const PhpCloudService> maker = container_->read(phpCloudServiceProvider);
  const std::optional<QUrl> base = kCloudFunctionsAddress.resolve(*preferences);
  if (!base) co_return false;
  auto clock = container_->read(clockProvider);
  const std::shared_ptr<AppDatabase> database = container_->read(appDatabaseProvider);
  // The fields are evaluated in order, so the time is taken before the wait for the tables, which
  // can last 5 s.
  OwnerSummaryInputs inputs{.now = clock->now(),
                            .appVersion = QString::fromLatin1(build::kAppVersion),
                            .currency = container_->notifier(currencyProvider)->state(),
                            .deviceName = deviceName(),
                            .shopName = container_->notifier(shopProfileProvider)->state().shopName,
                            .tables = co_await tablesWithin(container_, clock)};
  const PushJson body = {{"device_id", preferences->getString(QStringLiteral("php_cloud_device_id")).value_or(QString()).toStdString()},
                         {"summary", co_await buildOwnerSummary(database, std::move(inputs))}};
  // The signature is made over these exact bytes, so the same array must be sent as the body;
  // serialising again after a change would no longer match it.
  const QByteArray bytes = QByteArray::fromStdString(body.dump());
  HttpHeaders headers;
  try {
    headers = co_await maker->signedHeaders(bytes, "POST", QStringLiteral("/pushShopSummary"));
  } catch (const std::runtime_error&) {
    co_return false;  // no shop account on this register: nothing to push to
  }
  // Removes trailing slashes so that the path joins with exactly one: a base ending in "/fn//"
  // gives "/fn/pushShopSummary".
  QString text = base->toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(text + QStringLiteral("/pushShopSummary"));
  request.headers = headers;
  request.body = bytes;
  request.timeout = kPushTimeout;
  request.maxBodyBytes = kMaxJsonAnswerBytes;
  const HttpResponse response = co_await container_->read(httpClientProvider)->send(std::move(request));
  if (response.status == 200) {
    container_->notifier(ownerDashboardLastSyncProvider)->set(clock->now());
    container_->notifier(ownerDashboardErrorProvider)->set(std::nullopt);
    co_return true;
  }
  const nlohmann::json answer = co_await outsideJson(response.body);
  // The answer may be of any shape, so its type and the key are tested before the key is read; on
  // a const object, reading a missing key is undefined.
  const QString reason = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                             ? outsideText(QString::fromStdString(answer["error"].get<std::string>()), kMostErrorLength)
                             : QString();
  // Without a usable reason the status stands in, such as "Upload failed (503)".
  container_->notifier(ownerDashboardErrorProvider)
      ->set(!reason.isEmpty() ? reason : QStringLiteral("Upload failed (%1)").arg(response.status));
  co_return false;
}

// Beats fall due 30 s after the start and then at 12 h, 24 h and so on, counted from the same
// start.
void UsageHeartbeat::start() {
  if (started_ || !container_) return;
  started_ = true;
  auto clock = container_->read(clockProvider);
  const auto beat = [this] { spawn([](UsageHeartbeat* self) -> Task<void> { co_await self->send(); }(this)); };
  first_ = clock->singleShot(kFirstHeartbeat, beat);
  periodic_ = clock->periodic(kHeartbeatPeriod, beat);
}

// Returns the stored id, or makes and stores one on first use. Eight random bytes become 16 hex
// digits, which with "in_" makes 19 characters.
Task<QString> UsageHeartbeat::installId() {
  auto preferences = container_->read(preferencesProvider);
  co_await preferences->load();
  const QString stored = preferences->getString(kInstallIdKey).value_or(QString());
  if (!stored.isEmpty()) co_return stored;
  QByteArray random(8, Qt::Uninitialized);
  for (char& byte : random) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  const QString made = QStringLiteral("in_") + QString::fromLatin1(random.toHex());
  // An id that could not be saved is not used, since the next run would make a different one. The
  // exception ends in send(), which logs it.
  if (!co_await preferences->setString(kInstallIdKey, made)) throw std::runtime_error("Could not save the install id");
  co_return made;
}

Task<void> UsageHeartbeat::send() {
  try {
    const std::optional<QUrl> base = kCloudFunctionsAddress.resolve(*container_->read(preferencesProvider));
    if (!base) co_return;
    const QString id = co_await installId();
    const std::optional<BusinessType> kind = co_await container_->read(businessTypeServiceProvider)->get();
    const PushJson body = {
        {"install_id", id.toStdString()},
        {"platform", "windows"},
        {"os_version", QSysInfo::prettyProductName().toStdString()},
        {"app_version", build::kAppVersion},
        {"business_type", kind ? PushJson(businessTypeName(*kind).toStdString()) : PushJson()},
        {"country", container_->notifier(shopProfileProvider)->state().country.toStdString()},
    };
    QString text = base->toString();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(text + QStringLiteral("/appHeartbeat"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QByteArray::fromStdString(body.dump());
    request.timeout = kHeartbeatTimeout;
    request.maxBodyBytes = kMaxJsonAnswerBytes;  // nothing of it is read
    // The status is not looked at, so a refusal passes silently; the catch below handles
    // exceptions.
    co_await container_->read(httpClientProvider)->send(std::move(request));
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Usage heartbeat failed: ") + QString::fromUtf8(error.what()));
  }
}

const Provider<std::shared_ptr<OwnerDashboardSync>> ownerDashboardSyncProvider{
    "ownerDashboardSyncProvider", [](Ref& ref) { return std::make_shared<OwnerDashboardSync>(&ref.container()); }};

const Provider<std::shared_ptr<UsageHeartbeat>> usageHeartbeatProvider{
    "usageHeartbeatProvider", [](Ref& ref) { return std::make_shared<UsageHeartbeat>(&ref.container()); }};

}  // namespace morvado
