/*
 * Signs the owner in to Google by the OAuth code flow and turns codes or stored refresh tokens
 * into access tokens. signIn listens on a local port, opens the consent page in the browser, waits
 * for the redirect or a time limit, and hands the code to exchange; signInSilently reaches the
 * same exchange with the stored refresh token. exchange posts to the token endpoint, checks the
 * answer, stores a refresh token when one came and reads the e-mail from the ID token. The
 * verifier, state and redirect address made in signIn must stay the same from the consent page to
 * the exchange.
 */
#include "core/services/backup/google_sign_in.h"

#include "core/services/outside_json.h"
#include "core/utils/completer.h"
#include "core/utils/outside_text.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <string_view>

namespace morvado {

namespace {

using SignInJson = nlohmann::json;

// "openid email" makes Google add the ID token that emailOfIdToken reads; drive.file limits access
// to files this app created or was given.
const QString kDriveFileScope = QStringLiteral("openid email https://www.googleapis.com/auth/drive.file");
// An e-mail address at its longest, and the reason a refused exchange gives.
constexpr qsizetype kMostEmailLength = 254;
constexpr qsizetype kMostReasonLength = 200;
// Counted in bytes. A longer token is rejected, not cut, since a shortened token would be useless.
constexpr qsizetype kMostTokenLength = 4096;

// Draws from the system's random source, as the results serve as secrets. The text is longer than
// the byte count: 48 bytes become 64 characters, 16 bytes become 22 once the padding is dropped.
QByteArray randomUrlSafe(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  for (char& byte : raw) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString withoutTrailingSlash(QUrl url) {
  QString text = url.toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

// A token goes into a header and the secure store as it came: only the characters an OAuth token is made of.
bool isTokenText(const SignInJson& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > kMostTokenLength) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~+/=").find(c) != std::string_view::npos;
  });
}

// The e-mail address in the ID token the token endpoint sent us over TLS.
QString emailOfIdToken(const QString& idToken) {
  // A JWT is header.payload.signature, so the claims are in the second part. Whatever cannot be
  // read gives an empty e-mail instead of an error.
  const QStringList parts = idToken.split(QLatin1Char('.'));
  if (parts.size() < 2) return {};
  const QByteArray payload =
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  // With exceptions turned off, bad JSON comes back as a discarded value, which the is_object test
  // below turns away.
  const SignInJson claims = SignInJson::parse(payload.toStdString(), nullptr, false);
  if (!claims.is_object() || !claims.contains("email") || !claims["email"].is_string()) return {};
  return outsideText(QString::fromStdString(claims["email"].get<std::string>()), kMostEmailLength);
}

// The query of the first request that reaches the one-time loopback server; none when the wait ends first.
struct Redirect {
  // Empty only when the time limit ran out; a request without parameters still gives a query, just
  // one with no items.
  std::optional<QUrlQuery> query;
};

// There is no Content-Length, so the browser takes the closing of the connection as the end of the
// page.
constexpr char kRedirectPage[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
    "<html><body><p>Morvado is signed in to Google. You can close this window.</p></body></html>";

}  // namespace

// A SHA-256 is 32 bytes, so the challenge has 43 characters. The consent page gets this value, the
// exchange the verifier itself, and Google compares the two.
QByteArray pkceChallenge(const QByteArray& verifier) {
  return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Known codes get a fixed sentence and their message is dropped. Any other code shows its message,
// so "sign_in_failed" with "invalid_grant" reads "Google sign-in failed: invalid_grant"; without a
// message the code stands in brackets.
QString googleSignInErrorMessage(const GoogleSignInError& error) {
  const QString& code = error.code();
  if (code == QStringLiteral("sign_in_canceled")) return QStringLiteral("Google sign-in was cancelled.");
  if (code == QStringLiteral("sign_in_required")) return QStringLiteral("Please sign in to your Google account.");
  if (code == QStringLiteral("network_error")) return QStringLiteral("Network error during Google sign-in. Check your connection.");
  if (code == QStringLiteral("clientConfigurationError") || code == QStringLiteral("client_configuration_error")) {
    return QStringLiteral(
        "Google sign-in client configuration is invalid for this platform. Set GOOGLE_SIGN_IN_CLIENT_ID for desktop builds.");
  }
  const QString message = QString::fromUtf8(error.what());
  if (!message.isEmpty()) return QStringLiteral("Google sign-in failed: ") + message;
  return QStringLiteral("Google sign-in failed (") + code + QStringLiteral(").");
}

// Blanks around the stored ID are removed, and an ID of blanks alone counts as not set, which
// throws instead of sending Google an empty client.
QString GoogleSignIn::clientId() const {
  const QString id = deps_.preferences->getString(QString::fromLatin1(kGoogleClientIdKey)).value_or(QString()).trimmed();
  if (id.isEmpty()) throw GoogleSignInError(QStringLiteral("client_configuration_error"), QString());
  return id;
}

// Shared by both sign-ins: the caller gives the grant's own fields, and the client's are added
// here. Returns only with a usable access token; every other answer throws GoogleSignInError.
Task<GoogleAccount> GoogleSignIn::exchange(QList<QPair<QString, QString>> form) const {
  const std::optional<QUrl> base = kGoogleTokenAddress.resolve(*deps_.preferences);
  if (!base) throw GoogleSignInError(QStringLiteral("client_configuration_error"), QString());
  form.append({QStringLiteral("client_id"), clientId()});
  const QString secret = deps_.preferences->getString(QString::fromLatin1(kGoogleClientSecretKey)).value_or(QString());
  if (!secret.isEmpty()) form.append({QStringLiteral("client_secret"), secret});
  QUrlQuery body;
  // Encoded before it is added, because QUrlQuery would leave a "+" as it is and a form reader
  // takes that for a space. "a+b" goes out as "a%2Bb".
  for (const auto& [name, value] : form) body.addQueryItem(name, QString(QUrl::toPercentEncoding(value)));
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(withoutTrailingSlash(*base) + QStringLiteral("/token"));
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = body.query(QUrl::FullyEncoded).toUtf8();
  request.maxBodyBytes = kMaxJsonAnswerBytes;
  HttpResponse response;
  try {
    response = co_await deps_.http->send(std::move(request));
  } catch (const HttpBodyTooLarge&) {
    // Not a network_error, because googleSignInErrorMessage would then drop this reason.
    throw GoogleSignInError(QStringLiteral("sign_in_failed"), QStringLiteral("the answer was too large"));
  } catch (const HttpError& error) {
    throw GoogleSignInError(QStringLiteral("network_error"), QString::fromUtf8(error.what()));
  }
  const SignInJson answer = co_await outsideJson(std::move(response.body));
  // The contains test must come before the lookup: reading a missing key of a const JSON object is
  // undefined in nlohmann::json.
  if (response.status != 200 || !answer.is_object() || !answer.contains("access_token") ||
      !isTokenText(answer["access_token"])) {
    QString reason;
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
      reason = outsideText(QString::fromStdString(answer["error"].get<std::string>()), kMostReasonLength);
    }
    // Without an error text the status has to serve: a 500 with an HTML page gives "HTTP 500".
    if (reason.isEmpty()) reason = QStringLiteral("HTTP %1").arg(response.status);
    throw GoogleSignInError(QStringLiteral("sign_in_failed"), reason);
  }
  // An answer without a refresh token writes nothing, so the stored one stays in use.
  if (answer.contains("refresh_token") && isTokenText(answer["refresh_token"]) && deps_.writeRefreshToken) {
    co_await deps_.writeRefreshToken(QString::fromStdString(answer["refresh_token"].get<std::string>()));
  }
  // An ID token that is missing or fails isTokenText only leaves the e-mail empty; the sign-in
  // still succeeds.
  const QString idToken = answer.contains("id_token") && isTokenText(answer["id_token"])
                              ? QString::fromStdString(answer["id_token"].get<std::string>())
                              : QString();
  co_return GoogleAccount{.email = emailOfIdToken(idToken),
                          .accessToken = QString::fromStdString(answer["access_token"].get<std::string>())};
}

// None means that the wait ended, the owner refused or the answer did not belong to this sign-in.
// Faults in the settings, the port, the browser or the exchange throw.
Task<std::optional<GoogleAccount>> GoogleSignIn::signIn() const {
  const QString client = clientId();
  const std::optional<QUrl> accounts = kGoogleAccountsAddress.resolve(*deps_.preferences);
  if (!accounts) throw GoogleSignInError(QStringLiteral("client_configuration_error"), QString());

  // Lives in the coroutine's frame, so the port stays open across the waits below and closes
  // however the sign-in ends.
  QTcpServer loopback;
  // Port 0 lets the system pick a free one; serverPort gives the number picked. LocalHost keeps
  // other machines from connecting.
  if (!loopback.listen(QHostAddress::LocalHost, 0)) {
    throw GoogleSignInError(QStringLiteral("sign_in_failed"), QStringLiteral("no local port for the sign-in"));
  }
  // Sent twice, on the consent page and in the exchange. Google requires both to be the same text.
  const QString redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(loopback.serverPort());
  const QByteArray verifier = randomUrlSafe(48);
  const QString state = QString::fromLatin1(randomUrlSafe(16));

  Completer<Redirect> arrived;
  Task<Redirect> redirect = arrived.task();
  // Must be connected before the browser opens, or a quick redirect could arrive with nobody to
  // take it. One signal may stand for several waiting connections, hence the loop.
  QObject::connect(&loopback, &QTcpServer::newConnection, &loopback, [&loopback, arrived]() mutable {
    while (QTcpSocket* socket = loopback.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, arrived]() mutable {
        // The request can arrive in pieces; until the first line is whole, the next readyRead
        // tries again.
        if (!socket->canReadLine()) return;
        // From "GET /?code=abc&state=xyz HTTP/1.1" the second word is the target, whose query
        // holds Google's answer.
        const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
        socket->write(kRedirectPage);
        socket->disconnectFromHost();
        // Every whole request line is answered with the page, but only the first usable one, and
        // only before the time limit, completes the wait.
        if (requestLine.size() < 2 || arrived.isCompleted()) return;
        const QUrl target(QString::fromLatin1(requestLine[1]));
        arrived.complete(Redirect{QUrlQuery(target)});
      });
    }
  });
  // Held in a variable for as long as the sign-in runs. The isCompleted test keeps a late timer
  // from completing the wait a second time.
  const Subscription timeLimit = deps_.clock->singleShot(deps_.consentWait, [arrived]() mutable {
    if (!arrived.isCompleted()) arrived.complete(Redirect{});
  });

  QUrlQuery consent;
  // "offline" asks for a refresh token and prompt "consent" makes Google send one again to an
  // owner who agreed before; signInSilently depends on it.
  const QList<QPair<QString, QString>> parameters = {
      {QStringLiteral("client_id"), client},
      {QStringLiteral("redirect_uri"), redirectUri},
      {QStringLiteral("response_type"), QStringLiteral("code")},
      {QStringLiteral("scope"), kDriveFileScope},
      {QStringLiteral("code_challenge"), QString::fromLatin1(pkceChallenge(verifier))},
      {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
      {QStringLiteral("state"), state},
      {QStringLiteral("access_type"), QStringLiteral("offline")},
      {QStringLiteral("prompt"), QStringLiteral("consent")},
  };
  // Encoded first for the same reason as in exchange; the scope's spaces become "%20".
  for (const auto& [name, value] : parameters) consent.addQueryItem(name, QString(QUrl::toPercentEncoding(value)));
  QUrl page(withoutTrailingSlash(*accounts) + QStringLiteral("/o/oauth2/v2/auth"));
  page.setQuery(consent);
  if (!co_await deps_.openBrowser(page)) {
    throw GoogleSignInError(QStringLiteral("sign_in_failed"), QStringLiteral("no browser could open the sign-in page"));
  }
  const Redirect answer = co_await std::move(redirect);
  // No answer in time, the owner said no, or an answer meant for another sign-in: nothing is signed in.
  if (!answer.query || answer.query->hasQueryItem(QStringLiteral("error")) ||
      answer.query->queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
    co_return std::nullopt;
  }
  // Decoded here, since exchange encodes it again: "4%2Fabc" in the redirect is "4/abc" here. Left
  // encoded, it would reach Google encoded twice.
  const QString code = answer.query->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  if (code.isEmpty()) co_return std::nullopt;
  co_return co_await exchange({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)},
                               {QStringLiteral("redirect_uri"), redirectUri}});
}

// None means that no refresh token is stored, and no request is made. A stored token that Google
// refuses throws from exchange instead.
Task<std::optional<GoogleAccount>> GoogleSignIn::signInSilently() const {
  const QString refresh = deps_.readRefreshToken ? co_await deps_.readRefreshToken() : QString();
  if (refresh.isEmpty()) co_return std::nullopt;
  co_return co_await exchange(
      {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}, {QStringLiteral("refresh_token"), refresh}});
}

// Only clears the stored token, which signInSilently then reads as never signed in. No request
// goes to Google, and access tokens already handed out are not touched.
Task<void> GoogleSignIn::signOut() const {
  if (deps_.writeRefreshToken) co_await deps_.writeRefreshToken(QString());
}

// The callbacks hold the messenger and the launcher themselves, so they do not need ref after the
// service is built. Reader and writer must use the same name, or silent sign-in would not find
// what signIn stored.
const Provider<std::shared_ptr<GoogleSignIn>> googleSignInProvider{
    "googleSignInProvider", [](Ref& ref) {
      std::shared_ptr<PlatformMessenger> messenger = ref.read(platformMessengerProvider);
      std::shared_ptr<UrlLauncher> launcher = ref.read(urlLauncherProvider);
      const QString refreshName = QString::fromLatin1(kGoogleRefreshTokenName);
      return std::make_shared<GoogleSignIn>(GoogleSignIn::Dependencies{
          .http = ref.read(httpClientProvider),
          .preferences = ref.read(preferencesProvider),
          .clock = ref.read(clockProvider),
          .openBrowser = [launcher](QUrl url) { return launcher->openExternal(url.toString(QUrl::FullyEncoded)); },
          .readRefreshToken = [messenger, refreshName] { return readSecureText(messenger, refreshName); },
          .writeRefreshToken = [messenger, refreshName](QString token) {
            return writeSecureText(messenger, refreshName, std::move(token));
          }});
    }};

}  // namespace morvado
