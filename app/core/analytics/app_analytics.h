// AppAnalytics: what the rest of the app reports. Every call is safe to await
// or to spawn: nothing here fails towards the caller.
//
//   auto analytics = ref.read(appAnalyticsProvider);
//   spawn(analytics->trackNavigation(location));          // "/settings?category=backup" -> "/settings"
//   co_await analytics->logBillCompleted(bill.total, lines, units, "cash", false);
#pragma once

#include "core/analytics/ga4_desktop_analytics.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

class AppAnalytics {
 public:
  explicit AppAnalytics(std::shared_ptr<Ga4DesktopAnalytics> ga4) : ga4_(std::move(ga4)) {}

  // "app_open" with the app's version and build number; once at start-up.
  Task<void> init();
  // A screen by its location; the same path twice in a row is reported once.
  Task<void> trackNavigation(QString location);
  Task<void> logScreenView(QString screenName);
  Task<void> logBillCompleted(double value, qint64 lineCount, qint64 totalUnits, QString paymentMode,
                              bool fromQuotation);
  Task<void> logQuotationSaved(qint64 lineCount, double value);

 private:
  std::shared_ptr<Ga4DesktopAnalytics> ga4_;
  std::optional<QString> lastPath_;
};

extern const Provider<std::shared_ptr<AppAnalytics>> appAnalyticsProvider;

}  // namespace morvado
