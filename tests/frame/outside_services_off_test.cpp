// A register built without the addresses of outside services asks nobody
// outside: the update check, Open Food Facts, the picture service, the maker's
// API and its cloud functions stay off, and no owner dashboard link is shown.
// Every request the process sends goes to a recording proxy on 127.0.0.1,
// whatever its address, so no name outside loopback is ever looked up. A build
// given an address with -D may ask that address, and nothing else.
#include "app/app_root.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/services/update/update_notifier.h"
#include "core/utils/build_settings.h"
#include "core/utils/run_task.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/inventory/data/item_image_suggestions.h"
#include "features/owner/data/owner_dashboard_page.h"
#include "features/owner/data/owner_dashboard_settings.h"
#include "features/owner/data/owner_dashboard_sync.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/waiter/data/waiter_mode.h"
#include "support/fake_http_server.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <set>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// The hosts a build was given, which it may ask.
std::set<QString> hostsGivenToTheBuild() {
  std::set<QString> hosts;
  for (const char* setting : {build::kProductSiteUrl, build::kOpenFoodFactsBaseUrl, build::kItemImageServiceBaseUrl,
                              build::kMakerApiBaseUrl, build::kCloudFunctionsBaseUrl, build::kAnalyticsBaseUrl}) {
    const QUrl url(QString::fromUtf8(setting).trimmed());
    if (!url.host().isEmpty()) hosts.insert(url.host());
  }
  return hosts;
}

// "CONNECT host:443" for an encrypted address, "GET http://host/path" for a plain one.
QString hostAsked(const HttpRequest& request) {
  const QString target = QString::fromUtf8(request.target);
  if (request.method == "CONNECT") return target.section(QLatin1Char(':'), 0, 0);
  return QUrl(target).host();
}

class ProxyForEveryRequest {
 public:
  ProxyForEveryRequest() : before_(QNetworkProxy::applicationProxy()) {
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy_.port()));
  }
  ~ProxyForEveryRequest() { QNetworkProxy::setApplicationProxy(before_); }
  const std::vector<HttpRequest>& requests() const { return proxy_.requests(); }

 private:
  FakeHttpServer proxy_;
  QNetworkProxy before_;
};

TEST(OutsideServicesOff, AFreshRegisterWithoutAddressesAsksNobodyOutside) {
  WaiterMode::active().set(false);
  ProxyForEveryRequest outside;
  RealWindow window({1366, 768});
  ASSERT_TRUE(window.ready());
  ProviderContainer& container = window.container();

  // What runs by itself: the update check 3 s after the first frame, the backup check, the owner push, the heartbeat.
  for (int second = 0; second < 31; ++second) {
    window.clock().advance(1s);
    settle();
  }
  if (QString::fromUtf8(build::kProductSiteUrl).isEmpty()) {
    ASSERT_EVENTUALLY(container.read(updateProvider).notSetUp);
  }
  // Open Food Facts: a code the catalogue does not know, scanned at the register.
  window.go(billingLocation());
  window.scan(QStringLiteral("8901058851429"));
  settle();
  // The picture service, the maker's API and the cloud functions, as the screens and timers ask them.
  runTaskToCompletion(loadItemImageSuggestions(container, QStringLiteral("Masala Tea"), std::nullopt));
  runTaskToCompletion(resolveBestCatalogImageId(container, QStringLiteral("Masala Tea"), std::nullopt));
  EXPECT_EQ(runTaskToCompletion(container.read(phpCloudServiceProvider)->getBackupInfo()), std::nullopt);
  runTaskToCompletion(container.notifier(ownerDashboardEnabledProvider)->set(true));
  runTaskToCompletion(container.read(preferencesProvider)->setString(QStringLiteral("php_cloud_device_id"),
                                                                     QStringLiteral("dev_1_2")));
  runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow());
  runTaskToCompletion(container.read(usageHeartbeatProvider)->send());
  // The Backup & Sync settings: the cloud backup's state, and the owner dashboard without a link to a site.
  window.go(settingsLocation(SettingsCategory::backup));
  settle();
  if (QString::fromUtf8(build::kWebsiteUrl).isEmpty()) {
    EXPECT_EQ(visibleButton(window.page(), QStringLiteral("Open owner dashboard")), nullptr);
  }
  settle();

  const std::set<QString> given = hostsGivenToTheBuild();
  for (const HttpRequest& request : outside.requests()) {
    EXPECT_TRUE(given.contains(hostAsked(request))) << request.method.toStdString() << ' ' << request.target.toStdString();
  }
}

}  // namespace
}  // namespace morvado::testing
