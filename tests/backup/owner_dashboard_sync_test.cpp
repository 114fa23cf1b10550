/*
 * Drives the owner dashboard's upload and the usage heartbeat against a local fake server and a
 * clock that moves only when a test advances it. The fixture puts both fakes into a provider
 * container, so the services under test read their address, ids and time from there. Tests either
 * call a service directly or start it and advance the clock, then wait for the request to reach
 * the server. Results are read from the recorded requests and from the providers that hold the
 * last sync and the last error.
 */
#include "features/owner/data/owner_dashboard_sync.h"

#include "core/database/generated/bill_items_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/database/generated/bills_table.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/utils/build_settings.h"
#include "core/utils/run_task.h"
#include "features/owner/data/owner_dashboard_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;
using PushTestJson = nlohmann::ordered_json;

// Handed to the cloud service as the account key. The tests sign with it themselves and check that
// it turns up neither in a request body nor in the log.
const QString kShopKey = QStringLiteral("shop-key-77");

class OwnerDashboardSyncTest : public ::testing::Test {
 protected:
  OwnerDashboardSyncTest() {
    // The preferences are loaded before anything is written to them. The three values set here are
    // the server's address, the company id that goes into the signature and the device id that
    // goes into the body.
    auto preferences = container.read(preferencesProvider);
    runTaskToCompletion(preferences->load());
    runTaskToCompletion(preferences->setString(QStringLiteral("cloud_functions_base_url"), cloud.baseUrl().toString()));
    runTaskToCompletion(preferences->setString(QStringLiteral("company_id"), QStringLiteral("cmp_77")));
    runTaskToCompletion(preferences->setString(QStringLiteral("php_cloud_device_id"), QStringLiteral("dev_1_2")));
    // The default answer is a success; tests that need another one replace it for the same path.
    cloud.respond("POST", "/pushShopSummary", {.status = 200, .body = "{}"});
  }

  std::shared_ptr<AppDatabase> db() { return container.read(appDatabaseProvider); }

  // Dates the bill on the fake clock's current day, so it counts as today's whatever the real date
  // is. Returns the row id, which a bill item needs to refer to its bill.
  std::int64_t bill(double total, const char* mode, QTime at, std::optional<QString> status = std::nullopt) {
    return runTaskToCompletion(db()->insert(
        db()->bills(), BillsCompanion::insert(total, QString::fromLatin1(mode),
                                              {.billDateTime = QDateTime(clock->now().date(), at), .status = status})));
  }

  PushTestJson pushedSummary(int index) {
    PushTestJson body = PushTestJson::parse(cloud.requests().at(index).body.toStdString());
    PushTestJson summary = body["summary"];
    // The device name depends on the machine, so it is overwritten with the fixed text that the
    // expected summary uses.
    summary["device_name"] = "host";
    return summary;
  }

  // The order of these members matters: the container's initialiser reads folder and clock, so
  // they must be built before it, and the container is destroyed first, while they and the server
  // still exist.
  TempAppFolder folder;
  FakeHttpServer cloud;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 12, 15), QTime(18, 0)));
  ProviderContainer container{[this] {
    auto overrides = folder.overrides();
    // The cast to the base type gives the override the type of pointer that the provider hands
    // out, while the tests keep the FakeClock pointer to advance it.
    overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
    // Replaced so that the account key is fixed. The HTTP client, preferences and clock still come
    // from the container, so the service sees the fake time too.
    overrides.push_back(phpCloudServiceProvider.overrideWith([](Ref& ref) {
      return std::make_shared<PhpCloudService>(PhpCloudService::Dependencies{
          .http = ref.read(httpClientProvider),
          .preferences = ref.read(preferencesProvider),
          .clock = ref.read(clockProvider),
          .accountKey = []() -> Task<QString> { co_return kShopKey; },
          .idToken = {}});
    }));
    return overrides;
  }()};
};

TEST_F(OwnerDashboardSyncTest, ThePushCarriesTheDaysSummarySignedAndNeverTheAccountKey) {
  // The sales add up to 100 + 50 + 30 = 180 over three bills. The voided 80 is left out of both
  // figures, counted under voided, and still listed among the recent bills.
  const std::int64_t first = bill(100, "Cash", QTime(9, 0));
  bill(50, "Cash", QTime(10, 0));
  bill(80, "Cash", QTime(11, 0), QStringLiteral("voided"));
  bill(30, "Card", QTime(12, 0));
  runTaskToCompletion(db()->insert(db()->billItems(), BillItemsCompanion::insert(first, "Masala Dosa", 50, 5, 2, 100)));

  ASSERT_TRUE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));

  ASSERT_EQ(cloud.requests().size(), 1u);
  const HttpRequest& push = cloud.requests()[0];
  // The key may only show itself through the signature, so neither its value nor a field for it
  // may be in the body.
  EXPECT_FALSE(push.body.contains(kShopKey.toUtf8()));
  EXPECT_FALSE(push.body.contains("license_key"));
  // Rebuilds the text that was signed. Time stamp and nonce are taken from the headers, since the
  // server has to work from those too, and the body enters as its SHA-256 in hex, so a change to
  // any byte of it gives another signature.
  const QByteArray canonical = "POST|/pushShopSummary|cmp_77|" + push.headers.value("x-morv-timestamp") + '|' +
                               push.headers.value("x-morv-nonce") + '|' +
                               QCryptographicHash::hash(push.body, QCryptographicHash::Sha256).toHex();
  EXPECT_EQ(push.headers.value("x-morv-signature"),
            QMessageAuthenticationCode::hash(canonical, kShopKey.toUtf8(), QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(PushTestJson::parse(push.body.toStdString())["device_id"], "dev_1_2");

  // Turns a local time of the fake day into UTC text, so the expected values hold in any time
  // zone. The pattern has no zone in it, hence the Z added by hand.
  const auto utc = [this](QTime at) {
    return QDateTime(clock->now().date(), at).toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString() + "Z";
  };
  // Written out in the order the summary must have. The seven days run from 9 to 15 December with
  // today last, and days without bills appear with zeros. Recent bills run from newest to oldest.
  const PushTestJson golden = {
      {"shop", container.notifier(shopProfileProvider)->state().shopName.toStdString()},
      {"device_name", "host"},
      {"app_version", build::kAppVersion},
      {"currency", container.notifier(currencyProvider)->state().toStdString()},
      {"generated_at", utc(QTime(18, 0))},
      {"today",
       {{"date", "2026-12-15"},
        {"sales", 180.0},
        {"bills", 3},
        {"tax", 0.0},
        {"discount", 0.0},
        {"voided", 1},
        {"returns", 0.0},
        {"by_payment", {{{"mode", "Card"}, {"amount", 30.0}, {"bills", 1}}, {{"mode", "Cash"}, {"amount", 150.0}, {"bills", 2}}}}}},
      {"last7",
       {{{"date", "2026-12-09"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-10"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-11"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-12"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-13"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-14"}, {"sales", 0.0}, {"bills", 0}},
        {{"date", "2026-12-15"}, {"sales", 180.0}, {"bills", 3}}}},
      {"top_items", {{{"name", "Masala Dosa"}, {"qty", 2.0}, {"amount", 100.0}}}},
      // The register's six tables, none with an order yet.
      {"tables",
       {
         {{"name", "Table 1"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}},
         {{"name", "Table 2"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}},
         {{"name", "Table 3"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}},
         {{"name", "Table 4"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}},
         {{"name", "Table 5"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}},
         {{"name", "Table 6"}, {"stage", "available"}, {"total", 0.0}, {"items", 0.0}}}},
      {"low_stock_count", 0},
      {"low_stock", PushTestJson::array()},
      {"shift", nullptr},
      {"recent_bills",
       {{{"number", "4"}, {"at", utc(QTime(12, 0))}, {"total", 30.0}, {"mode", "Card"}, {"table", nullptr}, {"voided", false}},
        {{"number", "3"}, {"at", utc(QTime(11, 0))}, {"total", 80.0}, {"mode", "Cash"}, {"table", nullptr}, {"voided", true}},
        {{"number", "2"}, {"at", utc(QTime(10, 0))}, {"total", 50.0}, {"mode", "Cash"}, {"table", nullptr}, {"voided", false}},
        {{"number", "1"}, {"at", utc(QTime(9, 0))}, {"total", 100.0}, {"mode", "Cash"}, {"table", nullptr}, {"voided", false}}}},
  };
  // Comparing the text is stricter than comparing the values: 180.0 and 180 are equal as JSON
  // numbers but print differently, and the order of the members counts too. Indented text also
  // makes a difference easy to find.
  EXPECT_EQ(pushedSummary(0).dump(2), golden.dump(2));
  // The clock has not moved since the fixture was built, so the time of the sync is known exactly.
  EXPECT_EQ(container.notifier(ownerDashboardLastSyncProvider)->state(), clock->now());
}

TEST_F(OwnerDashboardSyncTest, FiveWritesGiveOnePushTwentySecondsAfterTheLast) {
  const auto sync = container.read(ownerDashboardSyncProvider);
  sync->start();
  clock->advance(16s);  // the first push after start
  // This push has to be out of the way first, or it could not be told from the one the writes
  // cause.
  ASSERT_EVENTUALLY(cloud.requests().size() == 1u);

  // A watch of the same tables shows when the push's watch has heard of each write too.
  int heard = 0;
  const Subscription watch = db()->customSelect(QStringLiteral("SELECT 1"), {}, {QStringLiteral("bills")})
                                 .watch()
                                 .listen([&heard](const std::vector<QueryRow>&) { ++heard; });
  // Listening delivers the current result once before any write, so the count starts at 1 and
  // stands at write + 2 after each bill.
  ASSERT_EVENTUALLY(heard == 1);
  for (int write = 0; write < 5; ++write) {
    bill(10 + write, "Cash", QTime(17, write));
    // Waiting after each bill keeps the writes apart; several could otherwise be reported
    // together, and the delay would not start again for each.
    ASSERT_EVENTUALLY(heard == write + 2);
    QCoreApplication::processEvents();
    // The writes fall at 0, 3, 6, 9 and 12 seconds. The clock stays put after the fifth, so the
    // advances below count from the last write.
    if (write < 4) clock->advance(3s);
  }
  // Now 19 s after the last write but 31 s after the first. A delay that ran from the first write
  // would have sent a push by now.
  clock->advance(19s);
  QCoreApplication::processEvents();
  EXPECT_EQ(cloud.requests().size(), 1u);
  // 21 s after the last write, past the twenty seconds.
  clock->advance(2s);
  ASSERT_EVENTUALLY(cloud.requests().size() == 2u);
  // One push carries all five bills, so nothing written during the wait is lost.
  EXPECT_EQ(pushedSummary(1)["today"]["bills"], 5);
  // A further minute without a write brings no other push.
  clock->advance(60s);
  QCoreApplication::processEvents();
  EXPECT_EQ(cloud.requests().size(), 2u);
}

TEST_F(OwnerDashboardSyncTest, ARefusedPushKeepsItsReasonAndSwitchedOffNothingIsSent) {
  // An answer with an error field gives its own sentence as the reason. The HTML answer below has
  // none, so the reason falls back to the status code.
  cloud.respond("POST", "/pushShopSummary", {.status = 403, .body = R"({"error": "Licence expired"})"});
  EXPECT_FALSE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));
  EXPECT_EQ(container.notifier(ownerDashboardErrorProvider)->state(), QStringLiteral("Licence expired"));

  cloud.respond("POST", "/pushShopSummary", {.status = 500, .body = "<html>oops</html>"});
  EXPECT_FALSE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));
  EXPECT_EQ(container.notifier(ownerDashboardErrorProvider)->state(), QStringLiteral("Upload failed (500)"));

  runTaskToCompletion(container.notifier(ownerDashboardEnabledProvider)->set(false));
  EXPECT_FALSE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));
  // Still the two refused pushes: with the dashboard off, the call reports false without reaching
  // the server.
  EXPECT_EQ(cloud.requests().size(), 2u);
}

// The cloud's answer is held to what a JSON answer weighs; its sentence reaches the settings without controls.
TEST_F(OwnerDashboardSyncTest, TheCloudsAnswerIsHeldToItsSizeAndItsReasonCleaned) {
  // The escapes are doubled so that they reach the JSON as escapes and become real control
  // characters when it is parsed. The NUL, the direction override and the escape character vanish,
  // the line break ends up as a single space, and the printable [31m stays.
  cloud.respond("POST", "/pushShopSummary",
                {.status = 403, .body = "{\"error\": \"Licence\\u0000 expired\\u202e\\r\\nrenew \\u001b[31mnow\"}"});
  EXPECT_FALSE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));
  EXPECT_EQ(container.notifier(ownerDashboardErrorProvider)->state(), QStringLiteral("Licence expired renew [31mnow"));

  // Valid JSON with status 200, but 11 bytes over the limit: nine in front of the padding and two
  // behind it. The size alone must make the push fail.
  cloud.respond("POST", "/pushShopSummary",
                {.status = 200, .body = "{\"pad\": \"" + QByteArray(kMaxJsonAnswerBytes, 'x') + "\"}"});
  EXPECT_FALSE(runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow()));
  EXPECT_EQ(container.notifier(ownerDashboardLastSyncProvider)->state(), std::nullopt);
}

// What a failed push leaves in the log names the failure, never the key that signs it.
TEST_F(OwnerDashboardSyncTest, AnUnreachableCloudIsLoggedWithoutTheAccountKey) {
  // Listening and closing again yields a port that was free a moment ago, so a connection to it is
  // refused. The port has to be read before the close.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  runTaskToCompletion(container.read(preferencesProvider)->setString(QStringLiteral("cloud_functions_base_url"), nowhere));

  ::testing::internal::CaptureStdout();
  // The results are kept and checked after the capture has ended, as the message of a failing
  // check would otherwise vanish into the captured text.
  const bool pushed = runTaskToCompletion(container.read(ownerDashboardSyncProvider)->syncNow());
  runTaskToCompletion(container.read(usageHeartbeatProvider)->send());
  const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());

  EXPECT_FALSE(pushed);
  EXPECT_EQ(container.notifier(ownerDashboardErrorProvider)->state(), QStringLiteral("No internet connection"));
  EXPECT_TRUE(log.contains(QStringLiteral("Owner dashboard sync failed"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Usage heartbeat failed"))) << log.toStdString();
  EXPECT_FALSE(log.contains(kShopKey)) << log.toStdString();
}

TEST_F(OwnerDashboardSyncTest, TheHeartbeatSendsOneInstallIdFromThirtySecondsOnAndEveryTwelveHours) {
  // The server fails every beat, so the second one below shows that a failure does not stop the
  // schedule.
  cloud.respond("POST", "/appHeartbeat", {.status = 500, .body = "down"});
  runTaskToCompletion(container.read(preferencesProvider)->setString(QStringLiteral("install_id_v1"), QString()));
  const auto heartbeat = container.read(usageHeartbeatProvider);
  heartbeat->start();
  // A second start must not add a second timer; the counts of one and then two requests below
  // would be exceeded.
  heartbeat->start();
  // One second short of the first beat.
  clock->advance(29s);
  QCoreApplication::processEvents();
  EXPECT_TRUE(cloud.requests().empty());
  clock->advance(1s);
  ASSERT_EVENTUALLY(cloud.requests().size() == 1u);
  // Exactly to the next beat: a later target would also run out the request's own time limit.
  clock->advance(12h - 30s);
  ASSERT_EVENTUALLY(cloud.requests().size() == 2u);

  const PushTestJson first = PushTestJson::parse(cloud.requests()[0].body.toStdString());
  const std::string id = first["install_id"];
  EXPECT_TRUE(QRegularExpression("^in_[0-9a-f]{16}$").match(QString::fromStdString(id)).hasMatch());
  // The id sent is also the one stored, which is what lets later beats repeat it.
  EXPECT_EQ(container.read(preferencesProvider)->getString(QStringLiteral("install_id_v1")), QString::fromStdString(id));
  EXPECT_EQ(PushTestJson::parse(cloud.requests()[1].body.toStdString())["install_id"], id);
  EXPECT_EQ(first["platform"], "windows");
  // Sent as null and not left out, as the list of keys below confirms.
  EXPECT_EQ(first["business_type"], nullptr);
  EXPECT_EQ(first["country"], "India");
  // ordered_json keeps the order of the body, so this pins down both the order of the fields and
  // that no further one is sent.
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"install_id", "platform", "os_version", "app_version", "business_type", "country"}));
}

}  // namespace
}  // namespace morvado::testing
