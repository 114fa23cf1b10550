// Ga4DesktopAnalytics: sends usage events to the analytics collection service,
// one plain GET per event in the GA4 measurement-protocol form, no SDK. It
// never fails towards its caller: a failure is a "[GA4] " warning in the log
// and the event is lost. Callers go through AppAnalytics.
//
// The collection address is the build setting MORVADO_ANALYTICS_BASE_URL or
// the preference `analytics_base_url`; with no address or no measurement id
// nothing is sent.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/services/http_client.h"
#include "core/services/query_string.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace morvado {

inline constexpr const char* kAnalyticsClientIdKey = "morvado_ga4_client_id";
inline constexpr ServiceAddress kAnalyticsCollectAddress{"analytics_base_url", build::kAnalyticsBaseUrl};

struct AnalyticsSettings {
  ServiceAddress collectAddress = kAnalyticsCollectAddress;
  QString measurementId = QString::fromUtf8(build::kAnalyticsMeasurementId);
};

extern const Provider<AnalyticsSettings> analyticsSettingsProvider;

// An event parameter: absent, whole number, real number, yes/no or text.
using AnalyticsValue = std::variant<std::monostate, qint64, double, bool, QString>;
using AnalyticsParameters = std::vector<std::pair<QString, AnalyticsValue>>;

// 3 -> "3", 125.0 -> "125.0", true -> "true", absent -> "".
QString analyticsValueText(const AnalyticsValue& value);

class Ga4DesktopAnalytics {
 public:
  Ga4DesktopAnalytics(std::shared_ptr<Preferences> preferences, std::shared_ptr<HttpClient> http,
                      std::shared_ptr<Clock> clock, AnalyticsSettings settings);

  Task<void> logAppOpen(QString appVersion, QString buildNumber);
  Task<void> logScreenView(QString screenName);
  // Every value is sent as text, with `platform` = "windows" in its place or last.
  Task<void> logEvent(QString name, AnalyticsParameters parameters);

 private:
  struct Context {
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Clock> clock;
    AnalyticsSettings settings;
  };
  static Task<void> send(std::shared_ptr<const Context> context, QString name, QueryPairs parameters);
  static Task<QString> clientId(std::shared_ptr<const Context> context);

  std::shared_ptr<const Context> context_;
};

extern const Provider<std::shared_ptr<Ga4DesktopAnalytics>> ga4DesktopAnalyticsProvider;

}  // namespace morvado
