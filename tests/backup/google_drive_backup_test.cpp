/*
 * Runs the Drive backup against a loopback HTTP server that answers from an in-memory list of
 * files, then checks the requests sent and what the list holds. A preference points the backup at
 * the server, whose handlers read and change the shared list, so a folder created by one request
 * is found by the next look-up. Tests that need another state fill the list or replace a handler
 * before the backup runs. The later tests go through a provider container with a signed-in account
 * whose token Drive refuses, to follow the renewal and the repeated request.
 */
#include "core/services/backup/google_drive_backup.h"
#include "core/services/backup/google_sign_in.h"
#include "core/providers/core_providers.h"
#include "features/backup/presentation/backup_service.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

namespace morvado::testing {
namespace {

using DriveFakeJson = nlohmann::json;

// Compared with the q parameter as a whole string, since the fake parses no query language:
// another space, quote or order of terms in the backup's query finds no folder, and a new one is
// then created.
const QString kFolderQuery =
    "name='Morvado Backups' and mimeType='application/vnd.google-apps.folder' and trashed=false";

// The part of Drive the backup uses: files with ids, names, parents and times, kept in order of creation.
struct FakeDrive {
  // A folder is a File with just its id and name set. The times are text in one fixed UTC shape,
  // such as 2026-03-14T10:00:00.000Z, so comparing the strings compares the moments.
  struct File {
    QString id, name, parent, modifiedTime;
    QByteArray content;
  };
  std::vector<File> files;

  QString fileQueryFor(const QString& folder) const {
    return "name='morvado_backup.sqlite' and '" + folder + "' in parents and trashed=false";
  }

  DriveFakeJson listed(const QString& query, bool newestFirst) const {
    std::vector<File> found;
    for (const File& file : files) {
      const bool folder = file.name == QStringLiteral("Morvado Backups") && query == kFolderQuery;
      // Each file is matched through its own parent, so a query for folder-1 finds the backups in
      // folder-1 and leaves out one of the same name elsewhere.
      const bool backup = file.name == QStringLiteral("morvado_backup.sqlite") && query == fileQueryFor(file.parent);
      if (folder || backup) found.push_back(file);
    }
    if (newestFirst) {
      // Sorted only when the request asks for it; otherwise creation order stands. Files of equal
      // time keep that order too, which matters because the upload handler gives each new file the
      // same time.
      std::stable_sort(found.begin(), found.end(), [](const File& a, const File& b) { return a.modifiedTime > b.modifiedTime; });
    }
    DriveFakeJson list = DriveFakeJson::array();
    for (const File& file : found) {
      list.push_back({{"id", file.id.toStdString()},
                      {"name", file.name.toStdString()},
                      {"modifiedTime", file.modifiedTime.toStdString()},
                      {"size", std::to_string(file.content.size())}});
    }
    return {{"files", list}};
  }

  // The metadata and media parts of a multipart upload.
  static std::pair<DriveFakeJson, QByteArray> parts(const HttpRequest& request) {
    // The rest of the header after the 9 characters of "boundary=" is taken, so the boundary has
    // to be the last parameter and unquoted: boundary=abc gives the delimiter --abc.
    const QByteArray type = request.headers.value("content-type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    const QByteArray body = request.body;
    // A blank line ends a part's headers, and its four bytes are skipped. The search for the
    // second one starts where the first part ends, so the metadata's own headers cannot be taken
    // for the media's.
    const qsizetype first = body.indexOf("\r\n\r\n") + 4;
    const qsizetype firstEnd = body.indexOf("\r\n" + boundary, first);
    const qsizetype second = body.indexOf("\r\n\r\n", firstEnd) + 4;
    const qsizetype secondEnd = body.indexOf("\r\n" + boundary + "--", second);
    return {DriveFakeJson::parse(body.mid(first, firstEnd - first).toStdString()), body.mid(second, secondEnd - second)};
  }
};

class GoogleDriveBackupTest : public ::testing::Test {
 protected:
  GoogleDriveBackupTest() : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
    runTaskToCompletion(preferences->load());
    runTaskToCompletion(preferences->setString(QStringLiteral("google_drive_base_url"), server.baseUrl().toString()));
    // One path serves the look-ups of the folder and of the backup file; the q text tells them
    // apart. It is fully decoded because Qt's default leaves some percent-encoded characters
    // alone, and the match must be exact.
    server.on("GET", "/drive/v3/files", [this](const HttpRequest& request) {
      const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
      const bool newestFirst = request.query.queryItemValue(QStringLiteral("orderBy"), QUrl::FullyDecoded) ==
                               QStringLiteral("modifiedTime desc");
      return HttpResponse{.body = QByteArray::fromStdString(drive.listed(query, newestFirst).dump())};
    });
    server.on("POST", "/drive/v3/files", [this](const HttpRequest& request) {
      const DriveFakeJson metadata = DriveFakeJson::parse(request.body.toStdString());
      drive.files.push_back({.id = "folder-1", .name = QString::fromStdString(metadata["name"].get<std::string>())});
      return HttpResponse{.body = R"({"id": "folder-1"})"};
    });
    server.on("POST", "/upload/drive/v3/files", [this](const HttpRequest& request) {
      const auto [metadata, media] = FakeDrive::parts(request);
      // The number is the count of files before this one: with the folder already in the list, the
      // first upload becomes file-1, the id expected later in the PATCH path.
      const QString id = QStringLiteral("file-%1").arg(drive.files.size());
      drive.files.push_back({.id = id,
                             .name = QString::fromStdString(metadata["name"].get<std::string>()),
                             .parent = QString::fromStdString(metadata["parents"][0].get<std::string>()),
                             .modifiedTime = "2026-03-14T10:00:00.000Z",
                             .content = media});
      return HttpResponse{.body = QByteArray::fromStdString(DriveFakeJson{{"id", id.toStdString()}}.dump())};
    });
  }

  // Builds a new object at each call, so nothing held in one upload's object reaches the next. The
  // token is read from the fixture when the backup asks for it, so a test may change it first. The
  // temporary lives until the whole statement ends, which covers the task run in it.
  GoogleDriveBackup drive_() {
    return GoogleDriveBackup({.http = http, .preferences = preferences, .accessToken = [this]() -> Task<QString> {
                                co_return token;
                              }});
  }

  // The updates of the file that a first upload makes.
  void acceptUpdatesOf(const QString& id) {
    server.on("PATCH", "/upload/drive/v3/files/" + id, [this, id](const HttpRequest& request) {
      const auto [metadata, media] = FakeDrive::parts(request);
      for (FakeDrive::File& file : drive.files) {
        if (file.id == id) file.content = media;
      }
      return HttpResponse{.body = QByteArray::fromStdString(DriveFakeJson{{"id", id.toStdString()}}.dump())};
    });
  }

  QStringList requestLines() const {
    QStringList lines;
    for (const HttpRequest& request : server.requests()) lines << QString::fromUtf8(request.method) + " " + request.path;
    return lines;
  }

  TempAppFolder folder;
  FakeHttpServer server;
  FakeDrive drive;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>(std::make_shared<FakeClock>());
  std::shared_ptr<Preferences> preferences;
  QString token = QStringLiteral("ya29.token");
};

// The first upload takes four requests: folder look-up, folder creation, file look-up, file
// creation. The second finds both and needs three: two look-ups and a PATCH. That fixes the
// positions used below: 2 is the first file look-up, 3 the creation and 6 the update.
TEST_F(GoogleDriveBackupTest, AFirstBackupCreatesTheFolderAndTheFileAndASecondUpdatesTheSameFile) {
  acceptUpdatesOf(QStringLiteral("file-1"));

  runTaskToCompletion(drive_().upload("first database"));
  runTaskToCompletion(drive_().upload("second database"));

  EXPECT_EQ(requestLines(), (QStringList{"GET /drive/v3/files", "POST /drive/v3/files", "GET /drive/v3/files",
                                         "POST /upload/drive/v3/files", "GET /drive/v3/files", "GET /drive/v3/files",
                                         "PATCH /upload/drive/v3/files/file-1"}));
  ASSERT_EQ(drive.files.size(), 2u);
  EXPECT_EQ(drive.files[0].name, QStringLiteral("Morvado Backups"));
  EXPECT_EQ(drive.files[1].name, QStringLiteral("morvado_backup.sqlite"));
  EXPECT_EQ(drive.files[1].parent, QStringLiteral("folder-1"));
  EXPECT_EQ(drive.files[1].content, "second database");
  for (const HttpRequest& request : server.requests()) {
    EXPECT_EQ(request.headers.value("authorization"), "Bearer ya29.token");
  }
  const HttpRequest& fileList = server.requests()[2];
  EXPECT_EQ(fileList.query.queryItemValue("q", QUrl::FullyDecoded), drive.fileQueryFor("folder-1"));
  EXPECT_EQ(fileList.query.queryItemValue("spaces"), QStringLiteral("drive"));
  EXPECT_EQ(FakeDrive::parts(server.requests()[3]).first["parents"], DriveFakeJson::array({"folder-1"}));
  // The parents go with the creation alone: Drive's update call does not take them in the
  // metadata, so the PATCH carries just the name.
  EXPECT_EQ(FakeDrive::parts(server.requests()[6]).first, (DriveFakeJson{{"name", "morvado_backup.sqlite"}}));
}

// The older file stands first in the list, so it would be picked if the request did not ask for
// newest first. The size of 2047 bytes, one short of 2 KB, has to read 1 KB: whole kilobytes count
// and the rest is dropped.
TEST_F(GoogleDriveBackupTest, ARestoreTakesTheNewestOfTwoFilesOfTheBackupsName) {
  drive.files = {{.id = "folder-1", .name = "Morvado Backups"},
                 {.id = "old", .name = "morvado_backup.sqlite", .parent = "folder-1", .modifiedTime = "2026-03-01T08:00:00.000Z", .content = "older"},
                 {.id = "new", .name = "morvado_backup.sqlite", .parent = "folder-1", .modifiedTime = "2026-03-14T16:05:00.000Z", .content = QByteArray(2047, 'n')}};
  server.respond("GET", "/drive/v3/files/new", {.body = QByteArray(2047, 'n')});

  const std::optional<DriveBackupFile> newest = runTaskToCompletion(drive_().newestBackup());

  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->id, QStringLiteral("new"));
  EXPECT_EQ(driveBackupTimeText(newest->modifiedTime), QStringLiteral("Mar 14, 2026 · 04:05 PM"));
  EXPECT_EQ(driveBackupSizeText(newest->sizeBytes), QStringLiteral("1 KB"));
  EXPECT_EQ(server.requests().back().query.queryItemValue("orderBy", QUrl::FullyDecoded), QStringLiteral("modifiedTime desc"));
  EXPECT_EQ(runTaskToCompletion(drive_().download(newest->id)), QByteArray(2047, 'n'));
  EXPECT_EQ(server.requests().back().query.queryItemValue("alt"), QStringLiteral("media"));
}

TEST_F(GoogleDriveBackupTest, WithoutAFolderARestoreLeavesAnEmptyFolderAndFindsNothing) {
  EXPECT_EQ(runTaskToCompletion(drive_().newestBackup()), std::nullopt);
  ASSERT_EQ(drive.files.size(), 1u);
  EXPECT_EQ(drive.files[0].name, QStringLiteral("Morvado Backups"));
  EXPECT_EQ(driveBackupTimeText(std::nullopt), QStringLiteral("Unknown"));
  EXPECT_EQ(driveBackupSizeText(std::nullopt), QStringLiteral("—"));
}

// The token is asked for before the first request, so the refusal leaves no folder behind.
// ADD_FAILURE covers an upload that throws nothing, which the catch block alone would let pass.
TEST_F(GoogleDriveBackupTest, NotSignedInNothingIsSent) {
  token.clear();
  try {
    runTaskToCompletion(drive_().upload("db"));
    ADD_FAILURE() << "uploaded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Not signed in to Google Drive.");
  }
  EXPECT_TRUE(server.requests().empty());
}

// An id from a listing becomes part of a later request path, where its slashes and question mark
// would lead the request elsewhere. The look-up therefore has to throw on it, and the listing path
// stays the one path asked.
TEST_F(GoogleDriveBackupTest, AnIdThatIsNoDriveIdNeverReachesAPath) {
  drive.files = {{.id = "folder-1", .name = "Morvado Backups"},
                 {.id = "../../evil?x=", .name = "morvado_backup.sqlite", .parent = "folder-1", .modifiedTime = "2026-03-01T08:00:00.000Z"}};
  EXPECT_THROW(runTaskToCompletion(drive_().newestBackup()), std::runtime_error);
  for (const HttpRequest& request : server.requests()) EXPECT_EQ(request.path, QStringLiteral("/drive/v3/files"));
}

// Drive's answers are held to what a JSON answer weighs, and its sentences reach the owner without controls.
TEST_F(GoogleDriveBackupTest, DrivesAnswersAreHeldToTheSizeOfAJsonAnswerAndItsReasonsCleaned) {
  // Registering the same method and path again replaces the fixture's handler. Without the padding
  // this is an ordinary empty listing; the padding alone is as long as the cap, so the JSON around
  // it takes the answer over.
  server.on("GET", "/drive/v3/files", [](const HttpRequest&) {
    return HttpResponse{.body = R"({"files": [], "pad": ")" + QByteArray(kMaxJsonAnswerBytes, 'x') + "\"}"};
  });
  EXPECT_THROW(runTaskToCompletion(drive_().newestBackup()), HttpBodyTooLarge);

  // The doubled backslashes keep the escapes for the JSON parser, which turns them into real
  // characters. In the expected text the CR LF pair has become one space, the direction mark, the
  // zero and the escape character have left no trace, and the printable [2J stays.
  server.on("GET", "/drive/v3/files", [](const HttpRequest&) {
    return HttpResponse{.status = 403,
                        .body = "{\"error\": {\"message\": \"Rate\\u202e limit\\r\\nexceeded\\u0000 \\u001b[2J\"}}"};
  });
  try {
    runTaskToCompletion(drive_().newestBackup());
    ADD_FAILURE() << "listed";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("Google Drive could not list the backups (HTTP 403): Rate limit exceeded [2J"));
  }
}

// Drive takes an access token for about an hour: one it turns down is renewed once with the stored refresh token,
// and a refused renewal asks the owner to sign in again.
Task<bool> noBrowser() { co_return false; }
Task<QString> storedRefreshToken() { co_return QStringLiteral("1//stored-refresh"); }
Task<void> nothingWritten() { co_return; }

// Goes through the app's providers instead of a bare backup object, because a renewal needs the
// account's state and the sign-in as well as Drive. The base constructor has already set up its
// routes: the listing is replaced here, while the two POST routes stay and look at no token.
class ExpiredDriveTokenTest : public GoogleDriveBackupTest {
 protected:
  ExpiredDriveTokenTest() {
    runTaskToCompletion(preferences->setString(QStringLiteral("google_oauth_token_base_url"), server.baseUrl().toString()));
    runTaskToCompletion(preferences->setString(QStringLiteral("google_sign_in_client_id"), QStringLiteral("client-1")));
    auto signIn = std::make_shared<GoogleSignIn>(GoogleSignIn::Dependencies{
        .http = http,
        .preferences = preferences,
        .clock = std::make_shared<FakeClock>(),
        .openBrowser = [](QUrl) { return noBrowser(); },
        .readRefreshToken = [] { return storedRefreshToken(); },
        .writeRefreshToken = [](QString) { return nothingWritten(); }});
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(preferencesProvider.overrideWithValue(preferences));
    overrides.push_back(httpClientProvider.overrideWithValue(http));
    overrides.push_back(googleSignInProvider.overrideWithValue(signIn));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    container->notifier(googleAccountProvider)->signedIn(GoogleAccount{"owner@example.com", "ya29.expired"});
    // Drive refuses the hour-old token and takes only the new one.
    server.on("GET", "/drive/v3/files", [this](const HttpRequest& request) {
      if (request.headers.value("authorization") != "Bearer ya29.renewed") return HttpResponse{.status = 401, .body = "{}"};
      return HttpResponse{.body = QByteArray::fromStdString(drive.listed(request.query.queryItemValue("q", QUrl::FullyDecoded), false).dump())};
    });
  }

  std::unique_ptr<ProviderContainer> container;
};

TEST_F(ExpiredDriveTokenTest, ATokenDriveTurnsDownIsRenewedOnceAndTheBackupGoesThrough) {
  server.on("POST", "/token", [](const HttpRequest& request) {
    EXPECT_TRUE(request.body.contains("grant_type=refresh_token"));
    EXPECT_TRUE(request.body.contains("refresh_token=1%2F%2Fstored-refresh"));
    return HttpResponse{.body = R"({"access_token": "ya29.renewed"})"};
  });

  // Six requests follow: the refused folder look-up, the renewal, the look-up again, the folder's
  // creation, the file look-up and the upload. Just the refused call is repeated; the later ones
  // start with the new token.
  runTaskToCompletion(googleDriveBackupOf(*container)->upload("db"));

  EXPECT_EQ(drive.files.size(), 2u);
  EXPECT_EQ(server.requests()[0].headers.value("authorization"), "Bearer ya29.expired");
  EXPECT_EQ(server.requests()[1].path, QStringLiteral("/token"));
  for (std::size_t i = 2; i < server.requests().size(); ++i) {
    EXPECT_EQ(server.requests()[i].headers.value("authorization"), "Bearer ya29.renewed");
  }
  EXPECT_EQ(container->notifier(googleAccountProvider)->state()->accessToken, QStringLiteral("ya29.renewed"));
}

// Drive turning down the renewed token too ends the backup with the owner's next step; nothing is renewed again.
TEST_F(ExpiredDriveTokenTest, ARenewedTokenTurnedDownTooEndsTheBackupWithoutRenewingAgain) {
  auto renewals = std::make_shared<std::atomic<int>>(0);
  server.on("POST", "/token", [renewals](const HttpRequest&) {
    ++*renewals;
    // The listing route accepts one single token and this is another, so the repeated look-up gets
    // a 401 again.
    return HttpResponse{.body = R"({"access_token": "ya29.refused-too"})"};
  });

  try {
    runTaskToCompletion(googleDriveBackupOf(*container)->upload("db"));
    ADD_FAILURE() << "uploaded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Google Drive turned down the Google sign-in. Sign in to Google again.");
  }
  EXPECT_EQ(renewals->load(), 1);
  ASSERT_EQ(server.requests().size(), 3u) << "the folder's look-up, the renewal, the look-up again";
  EXPECT_EQ(server.requests()[2].headers.value("authorization"), "Bearer ya29.refused-too");
  EXPECT_TRUE(drive.files.empty());
}

TEST_F(ExpiredDriveTokenTest, ARefusedRenewalAsksTheOwnerToSignInAgain) {
  server.on("POST", "/token", [](const HttpRequest&) { return HttpResponse{.status = 400, .body = R"({"error": "invalid_grant"})"}; });

  try {
    runTaskToCompletion(googleDriveBackupOf(*container)->upload("db"));
    ADD_FAILURE() << "uploaded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Your Google sign-in has expired. Sign in to Google again.");
  }
  // A refused renewal also clears the account's state. It comes at the first look-up, before the
  // folder would be created, so Drive stays empty.
  EXPECT_EQ(container->notifier(googleAccountProvider)->state(), std::nullopt);
  EXPECT_TRUE(drive.files.empty());
}

}  // namespace
}  // namespace morvado::testing
