/*
 * Runs an UpdateNotifier against a fake HTTP server and checks the UpdateState each manifest
 * leaves behind. The fixture stores the server's address as the product site, and check() queues
 * one answer, runs one whole check and returns the state. The notifier and the preferences live as
 * long as the test, so a later check meets the result, the error and the dismissal left by the
 * earlier ones. The tests on dismissing, failing and refused manifests depend on that, which makes
 * the order of their checks matter.
 */
#include "core/services/update/update_notifier.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/qt_print.h"
#include "support/temp_app_folder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest() : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
    // The members are built before this body runs, so the notifier already exists. The address
    // must be in the preferences before the first check, not before the notifier is made.
    runTaskToCompletion(preferences->load());
    runTaskToCompletion(preferences->setString(QStringLiteral("product_site_base_url"), site()));
  }

  QString site() const {
    // Trailing slashes go, because the tests append paths that start with one: a base ending in a
    // slash would otherwise give two in a row and match no expected address.
    QString text = server.baseUrl().toString();
    while (text.endsWith('/')) text.chop(1);
    return text;
  }

  UpdateState check(const QByteArray& manifest, int status = 200) {
    // The answer is registered for the bare path, while the request also carries a query with
    // version and platform.
    server.respond("GET", "/api/version.php", {.status = status, .body = manifest});
    runTaskToCompletion(notifier->checkForUpdate());
    return notifier->state();
  }

  // Members are built in this order: the preferences need the folder's file, and the notifier
  // takes the preferences, so neither may move up.
  TempAppFolder folder;
  FakeHttpServer server;
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<UpdateNotifier> notifier = std::make_shared<UpdateNotifier>(UpdateNotifier::Dependencies{
      .http = std::make_shared<HttpClient>(std::make_shared<FakeClock>()), .preferences = preferences, .runningVersion = "1.4.2"});
};

TEST_F(UpdateCheckTest, TheManifestIsAskedForWithTheRunningVersionAndAnNewerOneIsAnUpdate) {
  const UpdateState state = check(R"({"version": "1.10.0", "notes": "Faster bills", "mandatory": false})");

  // An assertion that stops the test, since the next line indexes the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/api/version.php?v=1.4.2&platform=windows");
  EXPECT_TRUE(state.updateAvailable);
  EXPECT_EQ(state.currentVersion, QStringLiteral("1.4.2"));
  // 1.10.0 is above 1.4.2 because 10 > 4 as numbers; compared as text, "1.10.0" would sort first
  // and no update would show.
  EXPECT_EQ(state.latestVersion, QStringLiteral("1.10.0"));
  EXPECT_EQ(state.notes, QStringLiteral("Faster bills"));
  EXPECT_EQ(state.downloadUrl, site() + QStringLiteral("/download?platform=windows"));
  // The manifest names no installer, so the file name is built from the announced version.
  EXPECT_EQ(state.installerUrl, site() + QStringLiteral("/downloads/Morvado-1.10.0-windows-setup.exe"));
  EXPECT_FALSE(state.isChecking);
  EXPECT_EQ(state.error, std::nullopt);
}

TEST_F(UpdateCheckTest, OnlyTheFirstThreeNumericPartsDecide) {
  const struct {
    const char* announced;
    bool newer;
  } cases[] = {{"1.10.0", true}, {"1.4.3", true}, {"2", true},     {"1.4.2.7", false},
               {"1.4", false},   {"1.4.3-beta", false}, {"1.4.1", false}, {"x.y.z", false}};
  for (const auto& version : cases) {
    SCOPED_TRACE(version.announced);
    EXPECT_EQ(isNewerVersion(QStringLiteral("1.4.2"), QString::fromLatin1(version.announced)), version.newer);
  }
  // Without a version in the manifest there is no update, and the running version is reported as
  // the latest.
  EXPECT_FALSE(check(R"({"notes": "no version"})").updateAvailable);
  EXPECT_EQ(notifier->state().latestVersion, QStringLiteral("1.4.2"));
}

TEST_F(UpdateCheckTest, DownloadAndInstallerAddressesComeFromTheWindowsEntryOrTheDefaults) {
  // An expected address that starts with a slash is relative to the site. A download page is taken
  // only if it names Windows, in capitals or not, and loses its outer spaces; the Android page
  // gives way to the default. An installer file name is percent-encoded as a single path segment,
  // so "../../etc/x.exe" stays below /downloads/ as "..%2F..%2Fetc%2Fx.exe".
  const struct {
    const char* name;
    QByteArray manifest;
    QString download;
    QString installer;
  } cases[] = {
      {"a Windows download page", R"({"version": "2.0.0", "download_url": " https://m.app/get?platform=WINDOWS "})",
       "https://m.app/get?platform=WINDOWS", "/downloads/Morvado-2.0.0-windows-setup.exe"},
      {"another platform's page", R"({"version": "2.0.0", "download_url": "https://m.app/get?platform=android"})",
       "/download?platform=windows", "/downloads/Morvado-2.0.0-windows-setup.exe"},
      {"an installer address in capitals",
       R"({"version": "2.0.0", "releases": {"windows": {"download_url": "https://cdn.m.app/Setup.EXE"}}})",
       "/download?platform=windows", "https://cdn.m.app/Setup.EXE"},
      {"a file name with a space", R"({"version": "2.0.0", "releases": {"windows": {"file": "Setup 2.0.exe"}}})",
       "/download?platform=windows", "/downloads/Setup%202.0.exe"},
      {"a file name climbing out", R"({"version": "2.0.0", "releases": {"windows": {"file": "../../etc/x.exe"}}})",
       "/download?platform=windows", "/downloads/..%2F..%2Fetc%2Fx.exe"},
      {"releases that are no object", R"({"version": "2.0.0", "releases": "not an object"})",
       "/download?platform=windows", "/downloads/Morvado-2.0.0-windows-setup.exe"},
  };
  for (const auto& manifest : cases) {
    SCOPED_TRACE(manifest.name);
    const UpdateState state = check(manifest.manifest);
    // Puts the server's address before a relative path, and leaves a full https address as it is.
    const auto onSite = [this](const QString& address) { return address.startsWith('/') ? site() + address : address; };
    EXPECT_EQ(state.downloadUrl, onSite(manifest.download));
    EXPECT_EQ(state.installerUrl, onSite(manifest.installer));
  }
}

TEST_F(UpdateCheckTest, APutOffVersionStaysQuietUnlessItIsMandatoryOrANewerOneComes) {
  EXPECT_FALSE(check(R"({"version": "1.5.0"})").dismissed);
  // Dismissing stores the version on offer, here 1.5.0, and it is this text that later checks are
  // compared with.
  runTaskToCompletion(notifier->dismissUpdate());
  EXPECT_TRUE(notifier->state().dismissed);
  EXPECT_EQ(preferences->getString(QStringLiteral("update_dismissed_version")), QStringLiteral("1.5.0"));

  EXPECT_TRUE(check(R"({"version": "1.5.0"})").dismissed);
  // The stored 1.5.0 still matches, but a mandatory update overrides it; in the next check 1.5.1
  // differs from it and shows again.
  EXPECT_FALSE(check(R"({"version": "1.5.0", "mandatory": true})").dismissed);
  EXPECT_FALSE(check(R"({"version": "1.5.1"})").dismissed);
}

TEST_F(UpdateCheckTest, AFailedCheckKeepsTheLastResultAndOnlySetsTheError) {
  // The good result that must outlive every failure below.
  check(R"({"version": "1.6.0", "notes": "good"})");
  // Three of the bodies are proper JSON objects with one field of the wrong type. Two of those
  // announce 1.7.0, so a latest version that stays at 1.6.0 shows that a bad manifest is not taken
  // over in part.
  const struct {
    const char* name;
    QByteArray body;
    int status;
  } failures[] = {{"a 503", "", 503},
                  {"no JSON object", "[1]", 200},
                  {"mandatory as a text", R"({"version": "1.7.0", "mandatory": "yes"})", 200},
                  {"a numeric version", R"({"version": 17})", 200},
                  {"a numeric installer file", R"({"version": "1.7.0", "releases": {"windows": {"file": 3}}})", 200}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    const UpdateState state = check(failure.body, failure.status);
    EXPECT_TRUE(state.error.has_value());
    EXPECT_FALSE(state.isChecking);
    EXPECT_TRUE(state.updateAvailable);
    EXPECT_EQ(state.latestVersion, QStringLiteral("1.6.0"));
    EXPECT_EQ(state.notes, QStringLiteral("good"));
  }
  // The next good check clears the error.
  EXPECT_EQ(check(R"({"version": "1.6.0"})").error, std::nullopt);
}

// The announced version goes into the preferences ("Later"), a file name and texts: only a short version text is one.
TEST_F(UpdateCheckTest, AVersionThatIsNoShortVersionTextIsABadManifest) {
  using namespace std::string_literals;
  check(R"({"version": "1.6.0"})");
  const struct {
    const char* name;
    // A std::string, so that the NUL case keeps what follows the NUL. As a plain literal it would
    // end at "1.7.0", a valid version, and the expected error would not come.
    std::string version;
  } refused[] = {{"three hundred digits", std::string(300, '9')},
                 {"a NUL", "1.7.0\0x"s},
                 {"an ESC", "1.7.0\x1b[2J"},
                 {"a right-to-left override", "1.7.0\u202e"},
                 {"CR LF", "1.7.0\r\nnotes"},
                 {"a final line break", "1.7.0\n"},
                 {"a space", "1.7 0"},
                 {"a path", "2.0.0/../../x"}};
  for (const auto& bad : refused) {
    SCOPED_TRACE(bad.name);
    // The dump escapes control characters, so the body is valid JSON and it is the version text
    // itself that gets refused.
    const UpdateState state = check(QByteArray::fromStdString(nlohmann::json{{"version", bad.version}}.dump()));
    EXPECT_TRUE(state.error.has_value());
    EXPECT_EQ(state.latestVersion, QStringLiteral("1.6.0"));
  }
  runTaskToCompletion(notifier->dismissUpdate());
  // Dismissing after the refusals stores 1.6.0: none of the bad texts became the version on offer.
  EXPECT_EQ(preferences->getString(QStringLiteral("update_dismissed_version")), QStringLiteral("1.6.0"));
  // Letters, hyphen, dot and plus are allowed, so a pre-release with a build number passes.
  EXPECT_EQ(check(R"({"version": "1.7.0-beta.2+5"})").latestVersion, QStringLiteral("1.7.0-beta.2+5"));
}

TEST_F(UpdateCheckTest, AManifestLargerThanAJsonAnswerIsRefusedAndNotesLoseTheirControlCharacters) {
  using namespace std::string_literals;
  check(R"({"version": "1.6.0"})");
  const std::string notes(1024 * 1024, 'x');  // more than a JSON answer may weigh
  // The notes alone are 1048576 bytes, and the JSON around them takes the body beyond that. The
  // version is fine, so the error comes from the size.
  const UpdateState large = check(QByteArray::fromStdString(nlohmann::json{{"version", "1.8.0"}, {"notes", notes}}.dump()));
  EXPECT_TRUE(large.error.has_value());
  EXPECT_EQ(large.latestVersion, QStringLiteral("1.6.0"));

  const UpdateState noted = check(QByteArray::fromStdString(
      nlohmann::json{{"version", "1.8.0"}, {"notes", "Line one\r\nLine\0 two\x1b[31m \u202e" "evil\n"s}}
          .dump()));
  EXPECT_EQ(noted.error, std::nullopt);
  // CR LF becomes a single line feed, the final line break goes, and NUL, ESC and the
  // right-to-left override are dropped. Of the colour sequence only the ESC is removed, so "[31m"
  // stays as plain text.
  EXPECT_EQ(noted.notes, QStringLiteral("Line one\nLine two[31m evil"));
}

}  // namespace
}  // namespace morvado::testing
