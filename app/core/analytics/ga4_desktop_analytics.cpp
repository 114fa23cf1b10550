/*
 * Turns an event name and its typed parameters into the query of one GET request. The public calls
 * all end in logEvent, which makes the values text at once; the static send coroutine then loads
 * the preferences, finds the address, gets the client id and makes the request, in that order.
 * Services and settings sit in one immutable shared context that each coroutine holds for itself,
 * so an event under way does not need the object that started it.
 */
#include "core/analytics/ga4_desktop_analytics.h"

#include "core/logging/app_log.h"
#include "core/utils/double_text.h"

#include <random>
#include <stdexcept>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kCollectTimeout = 8s;
const QString kPlatformKey = QStringLiteral("platform");
const QString kPlatform = QStringLiteral("windows");

// Not a secret: only tells installations apart.
qint64 randomIdPart() {
  static std::mt19937 generator{std::random_device{}()};
  // Both bounds are included, so the largest value is 2147483646, one below 2^31 - 1.
  std::uniform_int_distribution<qint64> below2To31Minus1(0, 2'147'483'646);
  return below2To31Minus1(generator);
}

QUrl collectUrl(const QUrl& base, const QueryPairs& query) {
  // The base keeps neither query nor fragment, and its trailing slashes are cut: a base ending in
  // "/a//?b=1" becomes "/a/g/collect?" followed by the event's query.
  QByteArray address = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
  while (address.endsWith('/')) address.chop(1);
  // The query is already encoded, so the finished bytes are parsed as an encoded URL. Strict mode
  // gives an invalid URL for malformed input instead of repairing it.
  return QUrl::fromEncoded(address + "/g/collect?" + encodeQuery(query), QUrl::StrictMode);
}

}  // namespace

QString analyticsValueText(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> QString {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, qint64>) {
          return QString::number(v);
        } else if constexpr (std::is_same_v<V, double>) {
          return doubleToText(v);
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? QStringLiteral("true") : QStringLiteral("false");
        } else {
          // Takes QString. A type added to the variant also lands here, and fails to compile
          // unless it converts to QString.
          return v;
        }
      },
      value);
}

Ga4DesktopAnalytics::Ga4DesktopAnalytics(std::shared_ptr<Preferences> preferences, std::shared_ptr<HttpClient> http,
                                         std::shared_ptr<Clock> clock, AnalyticsSettings settings)
    : context_(std::make_shared<const Context>(
          Context{std::move(preferences), std::move(http), std::move(clock), std::move(settings)})) {}

Task<void> Ga4DesktopAnalytics::logAppOpen(QString appVersion, QString buildNumber) {
  return logEvent(QStringLiteral("app_open"),
                  {{QStringLiteral("app_version"), std::move(appVersion)},
                   {QStringLiteral("build_number"), std::move(buildNumber)}});
}

Task<void> Ga4DesktopAnalytics::logScreenView(QString screenName) {
  return logEvent(QStringLiteral("screen_view"), {{QStringLiteral("screen_name"), std::move(screenName)},
                                                  {QStringLiteral("screen_class"), QStringLiteral("Morvado")}});
}

Task<void> Ga4DesktopAnalytics::logEvent(QString name, AnalyticsParameters parameters) {
  QueryPairs texts;
  bool platformGiven = false;
  for (const auto& [key, value] : parameters) {
    const bool isPlatform = key == kPlatformKey;
    platformGiven = platformGiven || isPlatform;
    texts.emplace_back(key, isPlatform ? kPlatform : analyticsValueText(value));
  }
  // The flag keeps a caller's own platform key from being followed by a second one.
  if (!platformGiven) texts.emplace_back(kPlatformKey, kPlatform);
  return send(context_, std::move(name), std::move(texts));
}

Task<void> Ga4DesktopAnalytics::send(std::shared_ptr<const Context> context, QString name, QueryPairs parameters) {
  try {
    // The address may come from the preferences, so they have to be loaded before resolve reads
    // them.
    co_await context->preferences->load();
    const std::optional<QUrl> base = context->settings.collectAddress.resolve(*context->preferences);
    // Leaves before clientId runs, so an installation with analytics switched off this way gets no
    // id stored.
    if (!base || context->settings.measurementId.isEmpty()) co_return;

    Task<QString> identifying = clientId(context);
    const QString cid = co_await std::move(identifying);
    QueryPairs query{{QStringLiteral("v"), QStringLiteral("2")},
                     {QStringLiteral("tid"), context->settings.measurementId},
                     {QStringLiteral("cid"), cid},
                     {QStringLiteral("en"), name}};
    // Every parameter goes out under the text prefix, numbers too, since they are text by now:
    // "value" with 125.0 becomes "ep.value" = "125.0".
    for (const auto& [key, value] : parameters) query.emplace_back(QStringLiteral("ep.") + key, value);

    Task<HttpResponse> sending = context->http->get(collectUrl(*base, query), kCollectTimeout);
    const HttpResponse response = co_await std::move(sending);
    if (response.status < 200 || response.status > 299) {
      AppLog::w(QStringLiteral("[GA4] collect HTTP %1 for %2").arg(response.status).arg(name));
    }
  } catch (...) {
    AppLog::w(QStringLiteral("[GA4] ") + name, std::current_exception(), StackTrace::current());
  }
}

Task<QString> Ga4DesktopAnalytics::clientId(std::shared_ptr<const Context> context) {
  const auto preferences = context->preferences;
  co_await preferences->load();
  const QString key = QString::fromLatin1(kAnalyticsClientIdKey);
  // An empty stored id counts as none and is replaced below.
  if (auto stored = preferences->getString(key); stored && !stored->isEmpty()) co_return *stored;
  // A clock at 5000 and a random part of 42 give "5000.42"; the random part tells apart
  // installations that create their id in the same millisecond.
  const QString created = QString::number(context->clock->nowMillis()) + QLatin1Char('.') + QString::number(randomIdPart());
  // An id that cannot be stored is not used: the throw ends in send, which logs it and drops the
  // event, rather than have later events arrive under a different id.
  if (!co_await preferences->setString(key, created)) throw std::runtime_error("Could not save the analytics client id");
  co_return created;
}

const Provider<AnalyticsSettings> analyticsSettingsProvider{"analyticsSettingsProvider",
                                                                   [](Ref&) { return AnalyticsSettings{}; }};

const Provider<std::shared_ptr<Ga4DesktopAnalytics>> ga4DesktopAnalyticsProvider{
    "ga4DesktopAnalyticsProvider", [](Ref& ref) {
      return std::make_shared<Ga4DesktopAnalytics>(ref.read(preferencesProvider), ref.read(httpClientProvider),
                                                   ref.read(clockProvider), ref.read(analyticsSettingsProvider));
    }};

}  // namespace morvado
