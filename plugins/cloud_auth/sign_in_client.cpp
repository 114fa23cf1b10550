/*
 * Posts sign-in and refresh requests and turns each reply into either tokens or a failure. The two
 * public calls differ in address, body format and the reply's field names; send() does the rest
 * for both. The callback gets exactly one non-null pointer, valid only during the call.
 */
#include "sign_in_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

namespace morvado::plugins {

namespace {

// Limits the time without any bytes transferred, not the length of the whole request.
constexpr int kTimeoutMs = 30000;

QUrl endpoint(const QUrl& base, const QString& path, const std::string& apiKey) {
  QUrl url = base;
  // Drops one trailing slash from the base, so "/base/" and "/base" both give "/base/v1/token".
  url.setPath(base.path().chopped(base.path().endsWith('/') ? 1 : 0) + path);
  QUrlQuery query;
  query.addQueryItem("key", QString::fromStdString(apiKey));
  url.setQuery(query);
  return url;
}

// "INVALID_CUSTOM_TOKEN : details" becomes the code "invalid-custom-token".
std::string errorCode(const QString& serverMessage) {
  // The second cut handles a colon with no space before it: "SOME_CODE:details" becomes
  // "some-code".
  return serverMessage.section(' ', 0, 0).section(':', 0, 0).toLower().replace('_', '-').toStdString();
}

}  // namespace

void SignInClient::signInWithCustomToken(const CloudOptions& options, const std::string& customToken, Done done) {
  QNetworkRequest request(endpoint(options.authBaseUrl, "/v1/accounts:signInWithCustomToken", options.apiKey));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // returnSecureToken asks for a refresh token along with the ID token; send() refuses a reply
  // without both.
  const QJsonObject body{{"token", QString::fromStdString(customToken)}, {"returnSecureToken", true}};
  send(request, QJsonDocument(body).toJson(QJsonDocument::Compact), false, std::move(done));
}

void SignInClient::refresh(const CloudOptions& options, const std::string& refreshToken, Done done) {
  QNetworkRequest request(endpoint(options.tokenBaseUrl, "/v1/token", options.apiKey));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  QUrlQuery form;
  form.addQueryItem("grant_type", "refresh_token");
  form.addQueryItem("refresh_token", QString::fromStdString(refreshToken));
  send(request, form.toString(QUrl::FullyEncoded).toUtf8(), true, std::move(done));
}

void SignInClient::send(const QNetworkRequest& baseRequest, const QByteArray& body, bool refreshReply, Done done) {
  QNetworkRequest request = baseRequest;
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = network_.post(request, body);
  // The reply belongs to network_, so destroying the client drops its open requests and their
  // callbacks never run.
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, refreshReply, done] {
    // Deleted later, not at once, because the reply is still emitting this signal.
    reply->deleteLater();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No HTTP status means that no answer came, for instance when there is no connection.
    if (status == 0) {
      const SignInFailure failure{"network-request-failed", "The sign-in service cannot be reached."};
      return done(nullptr, &failure);
    }
    if (status != 200) {
      // An error body that is not the expected JSON leaves the message empty and gets the general
      // code.
      const QString message = answer.value("error").toObject().value("message").toString();
      const SignInFailure failure{message.isEmpty() ? "sign-in-failed" : errorCode(message),
                                  message.isEmpty() ? "Sign-in failed." : "Sign-in failed: " + message.toStdString()};
      return done(nullptr, &failure);
    }
    // The refresh endpoint answers in snake_case, the sign-in endpoint in camelCase.
    const SignInTokens tokens{
        answer.value(refreshReply ? "id_token" : "idToken").toString().toStdString(),
        answer.value(refreshReply ? "refresh_token" : "refreshToken").toString().toStdString(),
        answer.value(refreshReply ? "expires_in" : "expiresIn").toString().toLongLong()};
    // Only the tokens are required; a lifetime that is missing or not sent as text reads as 0
    // seconds.
    if (tokens.idToken.empty() || tokens.refreshToken.empty()) {
      const SignInFailure failure{"invalid-response", "The sign-in service gave no token."};
      return done(nullptr, &failure);
    }
    done(&tokens, nullptr);
  });
}

}  // namespace morvado::plugins
