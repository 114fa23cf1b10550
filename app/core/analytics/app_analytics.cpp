/*
 * Gives usage reports their event names and parameter keys and hands them to the shared GA4
 * sender. Besides that sender the only state is the last path reported, which navigation tracking
 * uses to drop repeats; the direct screen view call neither reads nor sets it.
 */
#include "core/analytics/app_analytics.h"

#include "core/utils/build_settings.h"

namespace morvado {

Task<void> AppAnalytics::init() {
  return ga4_->logAppOpen(QString::fromLatin1(build::kAppVersion), QString::fromLatin1(build::kBuildNumber));
}

Task<void> AppAnalytics::trackNavigation(QString location) {
  // Without a question mark this is the whole location; a location that starts with one gives an
  // empty path and is not reported.
  const QString path = location.section(QLatin1Char('?'), 0, 0);
  if (path.isEmpty() || path == lastPath_) co_return;
  // Set before the await, so a second call for the same path is dropped even while the first is
  // still being sent.
  lastPath_ = path;
  // No member is touched from here on: the local reference keeps the sender alive if this object
  // is destroyed during the await.
  auto ga4 = ga4_;
  co_await ga4->logScreenView(path);
}

Task<void> AppAnalytics::logScreenView(QString screenName) { return ga4_->logScreenView(std::move(screenName)); }

Task<void> AppAnalytics::logBillCompleted(double value, qint64 lineCount, qint64 totalUnits, QString paymentMode,
                                          bool fromQuotation) {
  return ga4_->logEvent(QStringLiteral("bill_completed"), {{QStringLiteral("value"), value},
                                                           {QStringLiteral("line_count"), lineCount},
                                                           {QStringLiteral("total_units"), totalUnits},
                                                           {QStringLiteral("payment_mode"), std::move(paymentMode)},
                                                           {QStringLiteral("from_quotation"), fromQuotation},
                                                           {QStringLiteral("checkout_path"), QStringLiteral("standard")}});
}

Task<void> AppAnalytics::logQuotationSaved(qint64 lineCount, double value) {
  return ga4_->logEvent(QStringLiteral("quotation_saved"),
                        {{QStringLiteral("line_count"), lineCount}, {QStringLiteral("value"), value}});
}

const Provider<std::shared_ptr<AppAnalytics>> appAnalyticsProvider{
    "appAnalyticsProvider", [](Ref& ref) { return std::make_shared<AppAnalytics>(ref.read(ga4DesktopAnalyticsProvider)); }};

}  // namespace morvado
