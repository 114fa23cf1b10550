/*
 * Runs the sign-in and core channels of a running engine against a local fake HTTP server. The
 * fixture first completes initializeCore with both base URLs set to that server, then listens for
 * token events. Each test scripts the server's answers or leaves them out, invokes channel methods
 * to completion, and compares the replies with the recorded requests and the events gathered in
 * tokenEvents_.
 */
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "support/fake_http_server.h"
#include "running_engine.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::FakeHttpServer;
using testing::HttpRequest;
using testing::HttpResponse;
using vitrail::EncodableMap;
using vitrail::EncodableValue;

// Joins three parts with dots, as a JSON Web Token has them, with the claims in unpadded
// base64url. Nothing here signs the claims. The serial makes two tokens of the same user differ,
// so a test can tell the first token from its refreshed successor.
std::string idTokenFor(const char* user, int serial) {
  const QByteArray claims = QJsonDocument(QJsonObject{{"user_id", user}, {"serial", serial}}).toJson();
  return ("e30." + claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".sig")
      .toStdString();
}

HttpResponse json(int status, const QJsonObject& body) {
  return {status, QJsonDocument(body).toJson(), {{"Content-Type", "application/json"}}};
}

class CloudSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    EncodableMap options;
    options.emplace("apiKey", "test-api-key");
    options.emplace("appId", "1:123:web:abc");
    options.emplace("projectId", "morvado-test");
    options.emplace("authBaseUrl", server_.baseUrl().toString().toStdString());
    options.emplace("tokenBaseUrl", server_.baseUrl().toString().toStdString());
    runTaskToCompletion(core_.invokeMethod("initializeCore", options));
    // Other methods called on this channel are ignored, so the indexes into tokenEvents_ count
    // token changes alone. The subscription is kept in a member to go on listening after SetUp
    // returns.
    events_ = auth_.listen([this](const PlatformCall& call) {
      if (call.method == "idTokenChanged") tokenEvents_.push_back(call.arguments);
    });
  }

  EncodableValue signIn(const char* token) {
    EncodableMap arguments;
    arguments.emplace("token", token);
    return runTaskToCompletion(auth_.invokeMethod("signInWithCustomToken", arguments));
  }

  FakeHttpServer server_;
  // Declared ahead of the channels because their initialisers take its messenger. Members are
  // destroyed in reverse, so the channels also go before the engine does.
  testing::RunningEngine engine_;
  PlatformChannel core_{engine_.messenger(), "morvado/cloud_core"};
  PlatformChannel auth_{engine_.messenger(), "morvado/cloud_auth"};
  Subscription events_;
  std::vector<EncodableValue> tokenEvents_;
};

TEST_F(CloudSignIn, SignsInWithACustomTokenAndFollowsTheIdToken) {
  // The two endpoints spell their fields differently: idToken and expiresIn here, id_token and
  // expires_in at the refresh endpoint. Serial 1 marks a token from sign-in and serial 2 one from
  // a refresh.
  server_.on("POST", "/v1/accounts:signInWithCustomToken", [](const HttpRequest&) {
    return json(200, {{"idToken", QString::fromStdString(idTokenFor("shop-42", 1))},
                      {"refreshToken", "refresh-1"},
                      {"expiresIn", "3600"}});
  });
  server_.on("POST", "/v1/token", [](const HttpRequest&) {
    return json(200, {{"id_token", QString::fromStdString(idTokenFor("shop-42", 2))},
                      {"refresh_token", "refresh-2"},
                      {"expires_in", "3600"}});
  });

  const EncodableValue user = signIn("custom-token-from-the-maker");
  EXPECT_EQ(vitrail::textValue(user, "uid"), "shop-42");
  // An assertion rather than an expectation, since the next line indexes the first request.
  ASSERT_EQ(server_.requests().size(), 1u);
  const HttpRequest& request = server_.requests()[0];
  EXPECT_EQ(request.query.queryItemValue("key"), "test-api-key");
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  EXPECT_EQ(body.value("token").toString(), "custom-token-from-the-maker");
  EXPECT_TRUE(body.value("returnSecureToken").toBool());

  // A fresh token comes from memory; a forced one from the refresh endpoint.
  EXPECT_TRUE(runTaskToCompletion(auth_.invokeMethod("getIdToken")) == EncodableValue(idTokenFor("shop-42", 1)));
  // The count is still one, which shows that the unforced call sent nothing to the server.
  EXPECT_EQ(server_.requests().size(), 1u);
  EncodableMap forced;
  forced.emplace("forceRefresh", true);
  EXPECT_TRUE(runTaskToCompletion(auth_.invokeMethod("getIdToken", forced)) ==
              EncodableValue(idTokenFor("shop-42", 2)));
  ASSERT_EQ(server_.requests().size(), 2u);
  // The refresh spends refresh-1, the token sign-in returned; refresh-2 arrives only in the answer
  // to this request.
  EXPECT_EQ(server_.requests()[1].body, "grant_type=refresh_token&refresh_token=refresh-1");

  runTaskToCompletion(auth_.invokeMethod("signOut"));
  EXPECT_TRUE(runTaskToCompletion(auth_.invokeMethod("currentUser")).isNull());
  // Events may arrive after the replies, so the count is waited for. The three are sign-in, forced
  // refresh and sign-out; the getIdToken answered from memory adds none.
  ASSERT_EVENTUALLY_EQ(tokenEvents_.size(), size_t{3});
  EXPECT_EQ(vitrail::textValue(tokenEvents_[0], "idToken"), idTokenFor("shop-42", 1));
  EXPECT_EQ(vitrail::textValue(tokenEvents_[1], "idToken"), idTokenFor("shop-42", 2));
  // Signing out is announced as a token change with null arguments.
  EXPECT_TRUE(tokenEvents_[2].isNull());
}

TEST_F(CloudSignIn, ReportsTheServicesRefusal) {
  server_.respond("POST", "/v1/accounts:signInWithCustomToken",
                  json(400, {{"error", QJsonObject{{"code", 400}, {"message", "INVALID_CUSTOM_TOKEN"}}}}));
  try {
    signIn("forged");
    FAIL() << "a refused token signed in";
  } catch (const PlatformException& error) {
    // The code is the service's message in lower case with hyphens, INVALID_CUSTOM_TOKEN becoming
    // invalid-custom-token, while the text shown keeps the service's own spelling.
    EXPECT_EQ(error.code(), "invalid-custom-token");
    EXPECT_STREQ(error.what(), "Sign-in failed: INVALID_CUSTOM_TOKEN");
  }
  // A refused sign-in must leave no user behind.
  EXPECT_TRUE(runTaskToCompletion(auth_.invokeMethod("currentUser")).isNull());
}

TEST_F(CloudSignIn, AsksForASignedInUserBeforeHandingOutATokenAndReportsAnUnreachableService) {
  try {
    runTaskToCompletion(auth_.invokeMethod("getIdToken"));
    FAIL();
  } catch (const PlatformException& error) {
    EXPECT_EQ(error.code(), "no-current-user");
  }
  // A second initializeCore replaces the address given in SetUp, so the sign-in below no longer
  // goes to the fake server.
  EncodableMap options;
  options.emplace("apiKey", "k");
  options.emplace("appId", "a");
  options.emplace("projectId", "p");
  // Port 1 on the loopback address is expected to have no listener, so the connection fails
  // without leaving the machine.
  options.emplace("authBaseUrl", "http://127.0.0.1:1");
  runTaskToCompletion(core_.invokeMethod("initializeCore", options));
  try {
    signIn("token");
    FAIL();
  } catch (const PlatformException& error) {
    EXPECT_EQ(error.code(), "network-request-failed");
  }
}

}  // namespace
}  // namespace morvado
