/*
 * Sends analytics events through the app's own providers to a fake local HTTP server and checks
 * the requests that arrive and the lines that are logged. The fixture stores the server's address
 * and a fixed client id in the preferences file, and builds the container on first use. Tests that
 * change preferences therefore do so before they first ask for the analytics object. Time comes
 * from a fake clock, so the timeout test moves it by hand.
 */
#include "core/analytics/app_analytics.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QFile>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeHttpServer;
using testing::TempAppFolder;
using testing::waitUntil;

constexpr const char* kCollect = "/g/collect";

testing::HttpResponse answer(int status) {
  testing::HttpResponse response;
  response.status = status;
  return response;
}

// The server takes the request but gives no answer, which leaves the caller waiting for its time
// limit.
testing::HttpResponse silence() {
  testing::HttpResponse response;
  response.silent = true;
  return response;
}

// The flag is set only if the task ends without throwing. The caller's variable must outlive the
// task, since it is written through a pointer.
Task<void> markDone(Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

class Analytics : public ::testing::Test {
 protected:
  Analytics() {
    server.respond("GET", kCollect, answer(204));
    storePreferences({{"analytics_base_url", server.baseUrl().toString()},
                      {kAnalyticsClientIdKey, QStringLiteral("1700000000000.42")}});
  }

  // Writes through a Preferences object of its own on the same file the container is pointed at,
  // and finishes each write before starting the next.
  void storePreferences(const std::vector<std::pair<QString, QString>>& values) {
    Preferences prefs(folder.preferencesFile());
    for (const auto& [key, value] : values) runTaskToCompletion(prefs.setString(key, value));
  }

  // Built on the first call and reused after that, so a test has until then to change the stored
  // preferences. Later calls share one analytics object and its state.
  ProviderContainer& container() {
    if (!container_) {
      auto overrides = folder.overrides();
      overrides.push_back(clockProvider.overrideWithValue(clock));
      AnalyticsSettings settings;
      settings.collectAddress = {"analytics_base_url", ""};  // never the build's own service
      settings.measurementId = QStringLiteral("G-TEST123");
      overrides.push_back(analyticsSettingsProvider.overrideWithValue(settings));
      container_ = std::make_unique<ProviderContainer>(overrides);
    }
    return *container_;
  }
  std::shared_ptr<AppAnalytics> analytics() { return container().read(appAnalyticsProvider); }

  // Gives path and query as they were sent, still percent-encoded and in order of arrival, so
  // tests can compare the exact encoding.
  QStringList targets() const {
    QStringList sent;
    for (const auto& request : server.requests()) sent << QString::fromUtf8(request.target);
    return sent;
  }

  // Runs the call and gives what it logged.
  std::string logged(Task<void> call) {
    ::testing::internal::CaptureStdout();
    runTaskToCompletion(std::move(call));
    return ::testing::internal::GetCapturedStdout();
  }

  TempAppFolder folder;
  FakeHttpServer server;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Declared last so that it is destroyed first, while the folder, server and clock it was built
  // on still exist.
  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(Analytics, AScreenViewIsOneGetWithTheExactQuery) {
  const std::string log = logged(analytics()->logScreenView("/dashboard"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target,
            "/g/collect?v=2&tid=G-TEST123&cid=1700000000000.42&en=screen_view&ep.screen_name=%2Fdashboard"
            "&ep.screen_class=Morvado&ep.platform=windows");
  EXPECT_TRUE(server.requests()[0].body.isEmpty());
  EXPECT_EQ(log, "");  // a 2xx answer logs nothing
}

TEST_F(Analytics, EventParametersAreTextsWithTheEpPrefix) {
  runTaskToCompletion(analytics()->logBillCompleted(125, 3, 7, "UPI & cash", false));
  runTaskToCompletion(analytics()->logQuotationSaved(2, 99.5));
  runTaskToCompletion(analytics()->init());
  ASSERT_EQ(server.requests().size(), 3u);
  const QString prefix = QStringLiteral("/g/collect?v=2&tid=G-TEST123&cid=1700000000000.42&en=");
  // Whole amounts keep a decimal, so 125 is sent as 125.0, while counts stay plain. In the payment
  // mode a space becomes + and the ampersand %26; left bare, it would start a new parameter.
  EXPECT_EQ(targets()[0], prefix + "bill_completed&ep.value=125.0&ep.line_count=3&ep.total_units=7"
                                   "&ep.payment_mode=UPI+%26+cash&ep.from_quotation=false&ep.checkout_path=standard"
                                   "&ep.platform=windows");
  EXPECT_EQ(targets()[1], prefix + "quotation_saved&ep.line_count=2&ep.value=99.5&ep.platform=windows");
  EXPECT_EQ(targets()[2], prefix + "app_open&ep.app_version=" + build::kAppVersion + "&ep.build_number=" +
                              build::kBuildNumber + "&ep.platform=windows");
}

TEST_F(Analytics, AGivenPlatformIsReplacedInItsPlaceAndEmptyValuesAreBareKeys) {
  auto ga4 = container().read(ga4DesktopAnalyticsProvider);
  // The caller's platform comes first and keeps that place, but its value becomes windows. The
  // value without content is sent as a key with no equals sign. Other text goes out as
  // percent-encoded UTF-8, with the tilde left as it is.
  runTaskToCompletion(ga4->logEvent("custom", {{"platform", QStringLiteral("linux")},
                                               {"note", std::monostate()},
                                               {"text", QStringLiteral("नया बिल ~ok")}}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(targets()[0].endsWith(
      "&en=custom&ep.platform=windows&ep.note&ep.text=%E0%A4%A8%E0%A4%AF%E0%A4%BE+%E0%A4%AC%E0%A4%BF%E0%A4%B2+~ok"))
      << targets()[0].toStdString();
}

TEST_F(Analytics, ANon2xxAnswerLogsTheStatusAndTheEvent) {
  // Replaces the 204 the fixture registered for the same path.
  server.respond("GET", kCollect, answer(400));
  const std::string log = logged(analytics()->logBillCompleted(10, 1, 1, "cash", true));
  EXPECT_NE(log.find("[GA4] collect HTTP 400 for bill_completed"), std::string::npos) << log;
}

TEST_F(Analytics, AServerThatNeverAnswersTimesOutAfterEightSeconds) {
  server.respond("GET", kCollect, silence());
  bool done = false;
  // Started without waiting for it, because it can only end once this test moves the clock.
  spawn(markDone(analytics()->logScreenView("/dashboard"), &done));
  ASSERT_TRUE(server.waitForRequests(1));

  ::testing::internal::CaptureStdout();
  clock->advance(7999ms);
  QCoreApplication::processEvents();
  // One millisecond short of the 8 second limit. The flag is copied here and checked after the
  // capture ends, so a failure message is not swallowed with the log.
  const bool doneEarly = done;
  clock->advance(1ms);
  EXPECT_TRUE(waitUntil([&] { return done; }));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(doneEarly);
  EXPECT_NE(log.find("[GA4] screen_view"), std::string::npos) << log;
  EXPECT_NE(log.find("No answer from 127.0.0.1 within 8 s"), std::string::npos) << log;
}

TEST_F(Analytics, AnUnreachableServiceIsAWarningNeverAnError) {
  storePreferences({{"analytics_base_url", QStringLiteral("http://127.0.0.1:1")}});
  // The failed connection has to end as a log line. An exception leaving the task would surface
  // here and fail the test.
  const std::string log = logged(analytics()->logQuotationSaved(1, 5));
  EXPECT_NE(log.find("[GA4] quotation_saved"), std::string::npos) << log;
}

TEST_F(Analytics, NavigationReportsEachPathOnceInARow) {
  // The query is cut off before comparing, so "/items?x=1" repeats "/items" and is skipped. "?x=1"
  // and the empty text have no path and send nothing. "/settings?category=backup" reports
  // "/settings", which the last entry then repeats. Seven calls give three screens.
  const char* locations[] = {"/items", "/items?x=1", "/reports", "?x=1", "", "/settings?category=backup", "/settings"};
  for (const char* location : locations) runTaskToCompletion(analytics()->trackNavigation(location));
  QStringList screens;
  for (const auto& request : server.requests()) screens << request.query.queryItemValue("ep.screen_name", QUrl::FullyDecoded);
  EXPECT_EQ(screens, QStringList({"/items", "/reports", "/settings"}));
}

TEST_F(Analytics, TheFirstSendCreatesTheClientIdAndKeepsIt) {
  // Clears the id stored by the fixture, so the first send has to make one.
  storePreferences({{kAnalyticsClientIdKey, QString()}});
  runTaskToCompletion(analytics()->logScreenView("/dashboard"));
  runTaskToCompletion(analytics()->logScreenView("/billing"));
  ASSERT_EQ(server.requests().size(), 2u);
  const QString cid = server.requests()[0].query.queryItemValue("cid");
  const QRegularExpressionMatch parts = QRegularExpression("^(\\d+)\\.(\\d+)$").match(cid);
  ASSERT_TRUE(parts.hasMatch()) << cid.toStdString();
  // The part before the dot is the creation time in milliseconds. Equality is exact because the
  // fake clock stands still during the test.
  EXPECT_EQ(parts.captured(1).toLongLong(), clock->nowMillis());
  EXPECT_LE(parts.captured(2).toLongLong(), 2'147'483'646);
  EXPECT_EQ(server.requests()[1].query.queryItemValue("cid"), cid);

  // A second Preferences object loads the file afresh, which shows that the id was saved and not
  // just remembered in memory.
  Preferences reread(folder.preferencesFile());
  runTaskToCompletion(reread.load());
  EXPECT_EQ(reread.getString(kAnalyticsClientIdKey), cid);
}

TEST_F(Analytics, WithoutACollectionAddressNothingIsSent) {
  storePreferences({{"analytics_base_url", QString()}});
  const std::string log = logged(analytics()->logScreenView("/dashboard"));
  // Gives a stray request time to reach the server; checked at once, the empty list would prove
  // little.
  QTest::qWait(20);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace morvado
