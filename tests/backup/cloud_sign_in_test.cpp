// The register's cloud sign-in through the real cloud-auth plugin, its sign-in
// service a loopback server: the sign-in state, the company id, the ID token
// the maker's API carries, and the Backup & Sync panel's account card.
#include "core/services/backup/php_cloud_service.h"
#include "core/services/backup/secure_text.h"
#include "core/services/cloud/auth_service.h"
#include "core/services/cloud_core.h"
#include "features/backup/presentation/backup_sync_content.h"
#include "features/backup/presentation/cloud_account_avatar.h"
#include "running_engine.h"
#include "settings/settings_screen_fixture.h"
#include "support/fake_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <QCryptographicHash>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Three parts joined by dots, as in a JSON Web Token, with the claims in the middle in URL-safe
// Base64 without padding. The first and last parts are fixed, so only the claims tell two tokens
// apart.
QByteArray idTokenFor(const QJsonObject& claims) {
  return "e30." + QJsonDocument(claims).toJson().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
         ".sig";
}

// A plain picture encoded in memory, so the account photo needs no file beside the test.
QByteArray photoPng() {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  picture.save(&bytes, "PNG");
  return bytes.data();
}

// The secure store of the test's own, in place before the plugins are made.
struct TemporaryDataHome {
  TemporaryDataHome() { qputenv("XDG_DATA_HOME", folder.path().toUtf8()); }
  // Runs before the folder member is destroyed, so the variable does not outlast the folder it
  // names.
  ~TemporaryDataHome() { qunsetenv("XDG_DATA_HOME"); }
  QTemporaryDir folder;
};

class CloudSignInTest : public ::testing::Test {
 protected:
  // The order matters: the server's answers and addresses are in place before the cloud core
  // starts with these preferences, and the account key is written last, through the running
  // engine.
  CloudSignInTest() {
    const QString base = server.baseUrl().toString();
    // The handler reads idToken at each request, so a test can put another token there before it
    // signs in.
    server.on("POST", "/v1/accounts:signInWithCustomToken", [this](const HttpRequest& request) -> HttpResponse {
      if (QJsonDocument::fromJson(request.body).object().value("token").toString() != "token-from-the-maker") {
        return {.status = 400, .body = R"({"error": {"code": 400, "message": "INVALID_CUSTOM_TOKEN"}})"};
      }
      const QJsonObject answer{{"idToken", QString::fromLatin1(idToken)}, {"refreshToken", "refresh-1"},
                               {"expiresIn", "3600"}};
      return {.body = QJsonDocument(answer).toJson()};
    });
    server.respond("GET", "/photo.png", {.body = photoPng()});
    server.respond("GET", "/api/backup/info.php", {.body = R"({"lastBackupAt": "today", "sizeBytes": 1536})"});
    // All three services share one server, so its list of requests holds the sign-in calls and the
    // maker's calls together.
    for (const char* key : {"cloud_auth_base_url", "cloud_token_base_url", "maker_api_base_url"}) set(key, base);
    runTaskToCompletion(initializeCloudCore(engine.messenger(), preferences(),
                                            {.apiKey = "test-api-key", .appId = "1:123:web:abc", .projectId = "morvado-test"}));
    runTaskToCompletion(writeSecureText(engine.messenger(), QString::fromLatin1(kCloudAccountKeyName), "shop-key"));
  }

  std::shared_ptr<Preferences> preferences() { return fixture.container.read(preferencesProvider); }
  std::shared_ptr<AuthService> auth() { return fixture.container.read(authServiceProvider); }
  void set(const char* key, const QString& value) {
    // Loads before it writes, as the constructor already calls this before anything else has
    // loaded the preferences.
    runTaskToCompletion(preferences()->load());
    runTaskToCompletion(preferences()->setString(QString::fromLatin1(key), value));
  }
  std::optional<CloudUser> signIn(const char* token) {
    return runTaskToCompletion(auth()->signInWithCustomToken(QString::fromLatin1(token)));
  }

  // The same values as the claims of idToken below, so a user read from that token compares equal.
  // The last field is empty, as the token names no picture.
  const CloudUser owner{"shop-42", "owner@shop.in", "Lakshmi Stores", {}};
  QByteArray idToken = idTokenFor({{"user_id", "shop-42"}, {"email", "owner@shop.in"}, {"name", "Lakshmi Stores"}});
  // Members are made in this order and destroyed in reverse, so the store's folder is set before
  // the engine exists and stays until it has gone.
  TemporaryDataHome home;
  FakeHttpServer server;
  RunningEngine engine;
  // The container gets the engine's own messenger, so the app's services and the test's direct
  // calls reach the same plugins.
  SettingsScreenFixture fixture{{platformMessengerProvider.overrideWithValue(engine.messenger())}};
};

// Listens to the state for the whole test, so a change too many would show as well as one missing.
TEST_F(CloudSignInTest, TheStateStartsSignedOutFollowsASignInAndARefusedTokenChangesNothing) {
  std::vector<std::optional<CloudUser>> heard;
  const Subscription watching =
      fixture.container.listen(authStateProvider, [&](const AsyncValue<std::optional<CloudUser>>& state) {
        // States without a value, such as loading, are left out; the list holds signed-out and
        // signed-in states only.
        if (state.hasValue()) heard.push_back(*state.value());
      }, true);
  ASSERT_EVENTUALLY_EQ(heard.size(), size_t{1});
  EXPECT_EQ(heard[0], std::nullopt);

  EXPECT_EQ(signIn("token-from-the-maker"), owner);
  EXPECT_EQ(auth()->currentUser(), owner);
  ASSERT_EVENTUALLY_EQ(heard.size(), size_t{2});
  EXPECT_EQ(heard[1], owner);
  EXPECT_EQ(runTaskToCompletion(auth()->idToken()), QString::fromLatin1(idToken));

  // The server answers this token with status 400. The sign-in gives no user, while the earlier
  // user stays and the listener hears nothing new.
  EXPECT_EQ(signIn("forged"), std::nullopt);
  EXPECT_EQ(auth()->currentUser(), owner);
  EXPECT_EQ(heard.size(), 2u);
}

// The id can be saved before any sign-in, and signing out clears it together with the user and the
// token.
TEST_F(CloudSignInTest, TheCompanyIdLastsUntilSignOut) {
  EXPECT_EQ(runTaskToCompletion(auth()->getCompanyId()), std::nullopt);
  runTaskToCompletion(auth()->saveCompanyId(QStringLiteral("cmp_9")));
  EXPECT_EQ(runTaskToCompletion(auth()->getCompanyId()), QStringLiteral("cmp_9"));
  ASSERT_TRUE(signIn("token-from-the-maker"));

  runTaskToCompletion(auth()->signOut());

  EXPECT_EQ(runTaskToCompletion(auth()->getCompanyId()), std::nullopt);
  EXPECT_EQ(auth()->currentUser(), std::nullopt);
  EXPECT_EQ(runTaskToCompletion(auth()->idToken()), QString());
}

TEST_F(CloudSignInTest, TheMakersApiCarriesTheIdTokenOnlyWhileSignedIn) {
  runTaskToCompletion(auth()->saveCompanyId(QStringLiteral("cmp_9")));
  const auto maker = fixture.container.read(phpCloudServiceProvider);
  // The first call is made signed out and the second signed in, so the two requests can be
  // compared in that order.
  ASSERT_TRUE(runTaskToCompletion(maker->getBackupInfo()));
  ASSERT_TRUE(signIn("token-from-the-maker"));
  ASSERT_TRUE(runTaskToCompletion(maker->getBackupInfo()));

  std::vector<HttpRequest> asked;
  // The sign-in's own request is in the list too and is left out here.
  for (const HttpRequest& request : server.requests()) {
    if (request.path == "/api/backup/info.php") asked.push_back(request);
  }
  ASSERT_EQ(asked.size(), 2u);
  // Signed out, the header is missing altogether and not sent empty.
  EXPECT_FALSE(asked[0].headers.contains("x-firebase-idtoken"));
  EXPECT_EQ(asked[1].headers.value("x-firebase-idtoken"), idToken);
  EXPECT_EQ(asked[1].headers.value("x-morv-company"), "cmp_9");
}

TEST_F(CloudSignInTest, TheBackupPanelsAccountCardFollowsTheSignIn) {
  // Replaced before the sign-in: this token names a picture on the fake server, which the avatar
  // has to fetch.
  idToken = idTokenFor({{"user_id", "shop-42"}, {"name", "Lakshmi Stores"},
                        {"picture", server.baseUrl().toString() + "/photo.png"}});
  runTaskToCompletion(auth()->saveCompanyId(QStringLiteral("cmp_9")));
  auto* panel = fixture.show(new BackupSyncContent(fixture.container));
  ASSERT_EVENTUALLY_EQ(panel->accountNameLabel()->text(), QStringLiteral("Not signed in to Morvado cloud"));
  ASSERT_EVENTUALLY(panel->companyLine()->isVisible());
  EXPECT_EQ(panel->companyLine()->text(), QStringLiteral("Company: cmp_9"));
  EXPECT_FALSE(panel->accountAvatar()->showsPhoto());

  ASSERT_TRUE(signIn("token-from-the-maker"));

  ASSERT_EVENTUALLY_EQ(panel->accountNameLabel()->text(), QStringLiteral("Lakshmi Stores"));
  // The photo comes by a request of its own, so it may appear later than the name and is awaited
  // separately.
  ASSERT_EVENTUALLY(panel->accountAvatar()->showsPhoto());
  // No token is ever shown.
  for (const QLabel* label : panel->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(idToken));

  runTaskToCompletion(auth()->signOut());
  ASSERT_EVENTUALLY_EQ(panel->accountNameLabel()->text(), QStringLiteral("Not signed in to Morvado cloud"));
  EXPECT_FALSE(panel->accountAvatar()->showsPhoto());
}

// The owner links the register to the shop's cloud account in the panel: the company id goes to its preference, the
// key to the secure store only; the key is never shown back, and the maker's API is then signed with it.
TEST_F(CloudSignInTest, TheOwnerEntersTheCompanyIdAndTheAccountKeyInThePanel) {
  // The fixture has stored a key, so it is overwritten with an empty text for the panel to start
  // without one.
  runTaskToCompletion(writeSecureText(engine.messenger(), QString::fromLatin1(kCloudAccountKeyName), QString()));
  auto* panel = fixture.show(new BackupSyncContent(fixture.container));
  ASSERT_EVENTUALLY_EQ(panel->accountKeyState()->text(), QStringLiteral("No cloud account key is set yet."));
  EXPECT_FALSE(panel->companyLine()->isVisible());

  // Typed key by key, as the owner would, so the fields' own input handling takes part.
  QTest::keyClicks(panel->companyIdField(), QStringLiteral("cmp_12"));
  QTest::keyClicks(panel->accountKeyField(), QStringLiteral("new-shop-key"));
  EXPECT_EQ(panel->accountKeyField()->echoMode(), QLineEdit::Password);
  QTest::mouseClick(panel->saveCloudAccountButton(), Qt::LeftButton);

  // The changed text marks the end of the saving, so the checks after it can read the stores
  // directly.
  ASSERT_EVENTUALLY_EQ(panel->accountKeyState()->text(),
                       QStringLiteral("A cloud account key is set. Enter a new one to replace it."));
  EXPECT_EQ(fixture.snackBarText(), QStringLiteral("Cloud account saved"));
  EXPECT_EQ(runTaskToCompletion(auth()->getCompanyId()), QStringLiteral("cmp_12"));
  EXPECT_EQ(panel->companyLine()->text(), QStringLiteral("Company: cmp_12"));
  EXPECT_EQ(runTaskToCompletion(readSecureText(engine.messenger(), QString::fromLatin1(kCloudAccountKeyName))),
            QStringLiteral("new-shop-key"));
  // The field is emptied after saving, so the key cannot be read back from the panel.
  EXPECT_TRUE(panel->accountKeyField()->text().isEmpty());
  for (const QLabel* label : panel->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("new-shop-key"));
  // Goes through every stored preference, whatever its key; values of other types give a null
  // pointer and pass.
  for (const auto& [key, value] : preferences()->values()) {
    const QString* text = std::get_if<QString>(&value);
    EXPECT_FALSE(text && text->contains("new-shop-key")) << key.toStdString();
  }

  ASSERT_TRUE(runTaskToCompletion(fixture.container.read(phpCloudServiceProvider)->getBackupInfo()));
  // The call just made is the last in the list, so it was signed with the new key and not the
  // fixture's.
  const HttpRequest& asked = server.requests().back();
  EXPECT_EQ(asked.headers.value("x-morv-company"), "cmp_12");
  // The header carries the SHA-256 of the key as lower-case hex, 64 characters, and not the key
  // itself.
  EXPECT_EQ(asked.headers.value("x-morv-backup-key-hash"),
            QCryptographicHash::hash("new-shop-key", QCryptographicHash::Sha256).toHex());
}

}  // namespace
}  // namespace morvado::testing
