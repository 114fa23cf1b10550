/*
 * Drives the OAuth sign-in with a loopback server in place of Google and a lambda in place of the
 * browser. The lambda receives the consent address, keeps its PKCE challenge, asks the test for
 * the owner's answer and sends that to the redirect address. The token route then accepts a code
 * exchange only with the expected code and a verifier that fits the kept challenge. A string in
 * the fixture plays the stored refresh token and links a full sign-in to a later silent one.
 */
#include "core/services/backup/google_sign_in.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// An ID token as Google's token endpoint sends one; only its claims are read.
QByteArray idTokenFor(const QByteArray& email) {
  // A JWT is three base64url texts without padding, joined by dots. The address is pasted into the
  // JSON as it stands, so a JSON escape written in it is decoded by the reader's parser; the last
  // part is a plain word and no real signature.
  const auto part = [](const QByteArray& json) {
    return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  };
  return part(R"({"alg":"RS256"})") + '.' + part(R"({"email":")" + email + R"("})") + ".signature";
}

// The consent page is not fetched, just noted, so the server's request list holds token calls
// alone and an empty list proves that no code was exchanged.
class GoogleSignInTest : public ::testing::Test {
 protected:
  GoogleSignInTest() : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
    runTaskToCompletion(preferences->load());
    for (const char* key : {"google_accounts_base_url", "google_oauth_token_base_url"}) {
      runTaskToCompletion(preferences->setString(QString::fromLatin1(key), google.baseUrl().toString()));
    }
    runTaskToCompletion(preferences->setString(QStringLiteral("google_sign_in_client_id"), QStringLiteral("client-1.apps")));
    google.on("POST", "/token", [this](const HttpRequest& request) {
      const QUrlQuery form(QString::fromUtf8(request.body));
      const QString grant = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
      if (grant == QStringLiteral("refresh_token")) {
        return HttpResponse{.body = R"({"access_token": "ya29.refreshed", "id_token": ")" + idTokenFor("owner@shop.in") + "\"}"};
      }
      // The code is good only with the verifier whose challenge the consent page saw.
      const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded).toLatin1();
      // A verifier passes when its pkceChallenge equals the challenge of the page opened last; one
      // that belongs to an earlier page gets a 400 even with the right code.
      if (form.queryItemValue(QStringLiteral("code")) != QStringLiteral("code-42") || pkceChallenge(verifier) != challenge) {
        return HttpResponse{.status = 400, .body = R"({"error": "invalid_grant"})"};
      }
      return HttpResponse{.body = R"({"access_token": "ya29.first", "refresh_token": "1//refresh", "id_token": ")" +
                                  idTokenFor("owner@shop.in") + "\"}"};
    });
  }

  // The browser: it opens the consent page and the owner's answer comes back to the redirect address.
  GoogleSignIn signIn(std::function<QString(const QUrlQuery&)> answer) {
    return GoogleSignIn({.http = std::make_shared<HttpClient>(clock),
                         .preferences = preferences,
                         .clock = clock,
                         .openBrowser = [this, answer](QUrl page) -> Task<bool> {
                           const QUrlQuery consent(page);
                           challenge = consent.queryItemValue(QStringLiteral("code_challenge")).toLatin1();
                           opened = page;
                           const QString redirect = consent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
                           const QString reply = answer(consent);
                           // A null answer means that the owner does nothing: no request is made
                           // and the sign-in is left waiting. The request is not awaited, so the
                           // function reports an opened browser at once and the flow can go on to
                           // wait for the redirect.
                           if (!reply.isNull()) browser.get(QNetworkRequest(QUrl(redirect + QStringLiteral("/?") + reply)));
                           co_return true;
                         },
                         .readRefreshToken = [this]() -> Task<QString> { co_return stored; },
                         .writeRefreshToken = [this](QString token) -> Task<void> {
                           stored = token;
                           co_return;
                         },
                         .consentWait = 30s});
  }

  TempAppFolder folder;
  FakeHttpServer google;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<Preferences> preferences;
  QNetworkAccessManager browser;
  QByteArray challenge;
  QUrl opened;
  QString stored;
};

TEST_F(GoogleSignInTest, TheConsentCodeComesBackOnTheLoopbackAndIsExchangedWithItsVerifier) {
  const auto account = runTaskToCompletion(signIn([](const QUrlQuery& consent) {
    return QStringLiteral("state=") + consent.queryItemValue(QStringLiteral("state")) + QStringLiteral("&code=code-42");
  }).signIn());

  ASSERT_TRUE(account);
  EXPECT_EQ(account->email, QStringLiteral("owner@shop.in"));
  EXPECT_EQ(account->accessToken, QStringLiteral("ya29.first"));
  EXPECT_EQ(stored, QStringLiteral("1//refresh"));
  const QUrlQuery consent(opened);
  EXPECT_EQ(opened.path(), QStringLiteral("/o/oauth2/v2/auth"));
  EXPECT_EQ(consent.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
  EXPECT_TRUE(consent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded).startsWith(QStringLiteral("http://127.0.0.1:")));
  EXPECT_TRUE(consent.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded).contains(QStringLiteral("auth/drive.file")));

  // A later start signs in without the browser.
  const auto again = runTaskToCompletion(signIn([](const QUrlQuery&) { return QString(); }).signInSilently());
  ASSERT_TRUE(again);
  // This token comes from the refresh branch of the token route, which shows that no code was
  // exchanged a second time.
  EXPECT_EQ(again->accessToken, QStringLiteral("ya29.refreshed"));
}

TEST_F(GoogleSignInTest, ARefusalAnAnswerOfAnotherSignInOrNoAnswerSignsNobodyIn) {
  // The forged answer carries the right code, so its state is the one reason to turn it down. Both
  // answers have to end in an empty result, not in an exception.
  const struct {
    const char* name;
    std::function<QString(const QUrlQuery&)> answer;
  } cases[] = {
      {"the owner said no", [](const QUrlQuery&) { return QStringLiteral("error=access_denied"); }},
      {"another sign-in's state", [](const QUrlQuery&) { return QStringLiteral("state=forged&code=code-42"); }},
  };
  for (const auto& attempt : cases) {
    SCOPED_TRACE(attempt.name);
    EXPECT_EQ(runTaskToCompletion(signIn(attempt.answer).signIn()), std::nullopt);
  }
  EXPECT_TRUE(google.requests().empty());

  // The browser never answers: the wait ends with nothing signed in.
  const GoogleSignIn waiting = signIn([](const QUrlQuery&) { return QString(); });
  // Two layers tell two things apart: the outer one is empty while the sign-in still runs, the
  // inner one when it ended with nobody signed in.
  std::optional<std::optional<GoogleAccount>> result;
  // The coroutine takes pointers as parameters, which are copied into its frame. Captures would
  // live in the lambda object, which is gone after this statement while the sign-in still waits.
  spawn([](const GoogleSignIn* flow, std::optional<std::optional<GoogleAccount>>* out) -> Task<void> {
    *out = co_await flow->signIn();
  }(&waiting, &result));
  ASSERT_EVENTUALLY(opened.isValid());
  // One second past the 30 s consentWait, on the fake clock, so no real time has to pass.
  clock->advance(31s);
  ASSERT_EVENTUALLY(result.has_value());
  EXPECT_EQ(*result, std::nullopt);
}

// What the token endpoint sends is held to a JSON answer's size; a token is taken only in a token's characters,
// and the texts the owner reads lose their controls.
TEST_F(GoogleSignInTest, TheTokenAnswerIsHeldToItsSizeAndShape) {
  stored = QStringLiteral("1//stored");
  const auto renewWith = [this](int status, QByteArray body) {
    google.on("POST", "/token", [status, body](const HttpRequest&) { return HttpResponse{.status = status, .body = body}; });
    return signIn([](const QUrlQuery&) { return QString(); });
  };
  // A null reason leaves the error's text unchecked. The line break in the second token would end
  // an Authorization header and begin another, so the token is refused although the status is 200,
  // and the reason falls back to that status.
  const struct {
    const char* what;
    int status;
    QByteArray body;
    QString reason;
  } refused[] = {
      {"more than a JSON answer", 200,
       R"({"access_token": "ya29.big", "pad": ")" + QByteArray(kMaxJsonAnswerBytes, 'x') + "\"}", QString()},
      {"a token with a line break", 200, R"({"access_token": "ya29.x\r\nX-Other: 1"})", QStringLiteral("HTTP 200")},
      {"a reason with controls", 400, "{\"error\": \"invalid\\u0000_grant\\u202e\\r\\n\"}", QStringLiteral("invalid_grant")},
  };
  for (const auto& answer : refused) {
    SCOPED_TRACE(answer.what);
    const GoogleSignIn flow = renewWith(answer.status, answer.body);
    try {
      runTaskToCompletion(flow.signInSilently());
      ADD_FAILURE() << "signed in";
    } catch (const GoogleSignInError& error) {
      EXPECT_EQ(error.code(), QStringLiteral("sign_in_failed"));
      if (!answer.reason.isNull()) EXPECT_EQ(QString::fromUtf8(error.what()), answer.reason);
    }
  }
  // An unwanted character in the address is dropped and the sign-in goes on, whereas the line
  // break in a token ended it.
  const GoogleSignIn flow =
      renewWith(200, R"({"access_token": "ya29.ok", "id_token": ")" + idTokenFor("owner\\u202e@shop.in\\u200b") + "\"}");
  const std::optional<GoogleAccount> account = runTaskToCompletion(flow.signInSilently());
  ASSERT_TRUE(account);
  EXPECT_EQ(account->email, QStringLiteral("owner@shop.in"));
}

TEST_F(GoogleSignInTest, FailuresCarryTheCodeThatNamesThemToTheOwner) {
  runTaskToCompletion(preferences->setString(QStringLiteral("google_sign_in_client_id"), QString()));
  try {
    runTaskToCompletion(signIn([](const QUrlQuery&) { return QString(); }).signIn());
    ADD_FAILURE() << "signed in";
  } catch (const GoogleSignInError& error) {
    EXPECT_EQ(googleSignInErrorMessage(error),
              QStringLiteral("Google sign-in client configuration is invalid for this platform. Set "
                             "GOOGLE_SIGN_IN_CLIENT_ID for desktop builds."));
  }
  // The code picks the sentence: the error's own text, x, does not show up. A code without a
  // sentence of its own is printed in brackets, so the owner can still pass it on.
  EXPECT_EQ(googleSignInErrorMessage(GoogleSignInError(QStringLiteral("network_error"), QStringLiteral("x"))),
            QStringLiteral("Network error during Google sign-in. Check your connection."));
  EXPECT_EQ(googleSignInErrorMessage(GoogleSignInError(QStringLiteral("weird"), QString())),
            QStringLiteral("Google sign-in failed (weird)."));
}

}  // namespace
}  // namespace morvado::testing
