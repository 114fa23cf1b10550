/*
 * Lets a waiter phone find a register, pair with it and then talk to its JSON API. Discovery
 * collects UDP answers, while probing and pairing use plain HTTP before any token exists; pairing
 * returns the connection from which a client is built. The client's own calls go through
 * request(), which adds the token, and then guardedRequest(), which sends, decodes and turns
 * failures into WaiterApiException. The methods then read the decoded object, so a success reply
 * with wrong fields is judged there and not in the transport step.
 */
#include "features/waiter/data/waiter_client.h"

#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// Both the HTTP probe and the UDP search accept a reply only when its "app" field is exactly this
// text.
const char* const kWaiterAppName = "morvado-waiter";
const char* const kDiscoveryDatagram = "TPUQZSE_EKWQZK_XVQYCJNO";
// The wait after each of three rounds. Cast to milliseconds it is cut to 666, so a full search
// takes 3 x 666 = 1998 ms.
constexpr std::chrono::microseconds kDiscoveryWait{666666};

// Used for a timeout only; other transport failures get unreachableMessage(), so the waiter is
// told which of the two to look into.
QString noAnswerMessage() {
  return QStringLiteral("The register did not answer. Check that it is on and on the same Wi-Fi.");
}
QString unreachableMessage() {
  return QStringLiteral("Can't reach the register. Check the Wi-Fi and that waiter phones are turned on there.");
}

// The shop name is only for display, so a missing or wrongly typed "shop" falls back to the
// default and does not fail a probe or a pairing.
QString shopOrDefault(const Json& reply) {
  try {
    return readText(reply, "shop").value_or(QStringLiteral("Morvado"));
  } catch (const JsonFieldError&) {
    return QStringLiteral("Morvado");
  }
}

HttpRequest registerRequest(const QString& host, quint16 port, const QByteArray& method, const QByteArray& path) {
  HttpRequest request;
  request.method = method;
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(host);
  url.setPort(port);
  // The path arrives percent-encoded. TolerantMode keeps its escapes; the default mode would
  // encode the percent sign again and turn "a%2Fb" into "a%252Fb".
  url.setPath(QString::fromLatin1(path), QUrl::TolerantMode);
  request.url = url;
  request.timeout = WaiterClient::kRequestLimit;
  return request;
}

// The reply's object (empty when the body is no JSON object) or the refusal it carries.
Json decodeReply(const HttpResponse& response) {
  // With exceptions switched off, a body that is not JSON gives a discarded value, which is no
  // object and so becomes {}. Callers can therefore use find() without checking the type first.
  Json reply = Json::parse(response.body.toStdString(), nullptr, false);
  if (!reply.is_object()) reply = Json::object();
  if (response.status >= 200 && response.status <= 299) return reply;
  std::optional<QString> error;
  // A refusal may come with no "error" text or one of the wrong type. Either way the generic
  // sentence is used: status 500 with an HTML body gives "The register returned an error (500)."
  try {
    error = readText(reply, "error");
  } catch (const JsonFieldError&) {
  }
  throw WaiterApiException(
      error.value_or(QStringLiteral("The register returned an error (%1).").arg(response.status)), response.status);
}

// Sends and decodes; every failure short of an answer becomes the sentence a waiter sees.
Task<Json> guardedRequest(std::shared_ptr<HttpClient> http, HttpRequest request) {
  // Client and request are taken by value, so the coroutine keeps them alive while it is suspended
  // in send().
  try {
    HttpResponse response = co_await http->send(std::move(request));
    co_return decodeReply(response);
  } catch (const WaiterApiException&) {
    // A refusal from decodeReply() passes through with its own text and status. This clause must
    // stay ahead of the general one, which would replace both with the unreachable sentence and
    // status 0.
    throw;
  } catch (const HttpTimeoutError&) {
    throw WaiterApiException(noAnswerMessage(), 0);
  } catch (const std::exception&) {
    throw WaiterApiException(unreachableMessage(), 0);
  }
}

Task<FoundRegister> probeRegister(QString host, std::shared_ptr<HttpClient> http, quint16 port) {
  const Json reply = co_await guardedRequest(http, registerRequest(host, port, "GET", "/api/info"));
  const auto app = reply.find("app");
  // The type is checked before get<std::string>(), which throws on any other type. Another web
  // server that answers with HTML ends here too, since its body was decoded to {}.
  if (app == reply.end() || !app->is_string() || app->get<std::string>() != kWaiterAppName) {
    throw WaiterApiException(QStringLiteral("That address is not a Morvado register."), 0);
  }
  co_return FoundRegister{.host = host, .shop = shopOrDefault(reply)};
}

Task<WaiterConnection> pairWithRegister(QString host, QString code, QString device, std::shared_ptr<HttpClient> http,
                                        quint16 port) {
  // Built without WaiterClient::request(), because the token that method adds is what this
  // exchange is meant to obtain.
  HttpRequest request = registerRequest(host, port, "POST", "/api/pair");
  request.headers = {{"content-type", "application/json"}};
  request.body = jsonText(Json{{"code", code.trimmed().toStdString()}, {"device", device.toStdString()}}).toUtf8();
  const Json reply = co_await guardedRequest(http, std::move(request));
  const auto token = reply.find("token");
  // Without a token there is nothing to build a connection from, so even a success reply ends as a
  // failure with status 0.
  if (token == reply.end() || !token->is_string()) throw WaiterApiException(unreachableMessage(), 0);
  WaiterConnection connection;
  connection.host = host;
  connection.port = port;  // 8737 outside tests
  connection.token = QString::fromStdString(token->get<std::string>());
  connection.shop = shopOrDefault(reply);
  co_return connection;
}

// Strict on purpose of the type: a missing key, null, 1 or the text "true" all count as false, and
// only a JSON true counts as true.
bool isTrue(const Json& reply, const char* key) {
  const auto found = reply.find(key);
  return found != reply.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

WaiterClient::WaiterClient(WaiterConnection connection, std::shared_ptr<Clock> clock)
    : connection_(std::move(connection)), http_(std::make_shared<HttpClient>(std::move(clock))) {}

// The path must already be percent-encoded, as registerRequest() does not escape it again. The
// client's calls all start here, which is what puts the device token on them.
HttpRequest WaiterClient::request(const QByteArray& method, const QByteArray& encodedPath) const {
  HttpRequest request = registerRequest(connection_.host, connection_.port, method, encodedPath);
  request.headers = {{"content-type", "application/json"}, {"x-morvado-token", connection_.token.toUtf8()}};
  return request;
}

Task<FoundRegister> WaiterClient::probe(QString host, std::shared_ptr<Clock> clock, quint16 port) {
  // Its own HTTP client: a phone has no connection yet.
  auto http = std::make_shared<HttpClient>(std::move(clock));
  co_return co_await probeRegister(std::move(host), http, port);
}

// The HTTP client is a local of this coroutine, so it lives until the pairing has finished. The
// strings are taken by value for the same reason: references could dangle across the suspension.
Task<WaiterConnection> WaiterClient::pair(QString host, QString code, QString device, std::shared_ptr<Clock> clock,
                                          quint16 port) {
  auto http = std::make_shared<HttpClient>(std::move(clock));
  co_return co_await pairWithRegister(std::move(host), std::move(code), std::move(device), http, port);
}

Task<bool> WaiterClient::requiresPin() const {
  const Json reply = co_await guardedRequest(http_, request("GET", "/api/info"));
  co_return isTrue(reply, "requiresPin");
}

Task<bool> WaiterClient::isApproved() const {
  const Json reply = co_await guardedRequest(http_, request("GET", "/api/status"));
  co_return isTrue(reply, "approved");
}

Task<QString> WaiterClient::login(std::optional<QString> name, std::optional<QString> pin) const {
  Json body = Json::object();
  // An absent value leaves its key out instead of sending null. The test is for presence, not
  // content, so an empty but given PIN is still sent.
  if (pin) body["pin"] = pin->toStdString();
  if (name) body["name"] = name->toStdString();
  HttpRequest post = request("POST", "/api/login");
  post.body = jsonText(body).toUtf8();
  const Json reply = co_await guardedRequest(http_, std::move(post));
  // This runs outside guardedRequest(), so a success reply with a missing or mistyped "waiter"
  // raises JsonFieldError, not WaiterApiException.
  const std::optional<QString> waiter = readText(reply, "waiter");
  if (!waiter) throw JsonFieldError("\"waiter\" is missing");
  co_return *waiter;
}

Task<WaiterMenu> WaiterClient::menu() const {
  const Json reply = co_await guardedRequest(http_, request("GET", "/api/menu"));
  co_return WaiterMenu::fromJson(reply);
}

Task<std::vector<WaiterTable>> WaiterClient::tables() const {
  const Json reply = co_await guardedRequest(http_, request("GET", "/api/tables"));
  std::vector<WaiterTable> tables;
  const auto found = reply.find("tables");
  // A missing or null list means no tables. Any other non-list is an error, and a single entry
  // that is no object fails the whole call, so a partial list is never returned.
  if (found == reply.end() || found->is_null()) co_return tables;
  if (!found->is_array()) throw JsonFieldError("\"tables\" is not a list");
  for (const Json& table : *found) {
    if (!table.is_object()) throw JsonFieldError("\"tables\" holds a value that is no object");
    tables.push_back(WaiterTable::fromJson(table));
  }
  co_return tables;
}

Task<WaiterTable> WaiterClient::table(QString tableId) const {
  // As a URI component: blanks, slashes and the rest travel encoded.
  const QByteArray path = "/api/tables/" + QUrl::toPercentEncoding(tableId, "!'()*");
  const Json reply = co_await guardedRequest(http_, request("GET", path));
  co_return WaiterTable::fromJson(reply);
}

// The order id comes from the caller and is sent unchanged, so repeating the call with the same id
// sends the same order id again.
Task<WaiterOrderResult> WaiterClient::sendOrder(QString tableId, std::vector<WaiterOrderLine> lines,
                                                QString orderId) const {
  Json sent = Json::array();
  for (const WaiterOrderLine& line : lines) sent.push_back(line.toJson());
  HttpRequest post = request("POST", "/api/orders");
  post.body = jsonText(Json{{"orderId", orderId.toStdString()}, {"tableId", tableId.toStdString()}, {"lines", sent}})
                  .toUtf8();
  const Json reply = co_await guardedRequest(http_, std::move(post));
  co_return WaiterOrderResult::fromJson(reply);
}

Task<std::vector<FoundRegister>> discoverRegisters(std::shared_ptr<Clock> clock, WaiterPhoneNetwork network) {
  auto socket = std::make_shared<QUdpSocket>();
  auto found = std::make_shared<std::vector<FoundRegister>>();
  // Port 0 lets the system pick a free port, to which the registers' answers come back. If binding
  // fails, the search ends at once with an empty list.
  if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress)) co_return *found;
  // The handler holds the socket as a raw pointer, because a shared one stored in the socket's own
  // connection would keep the socket alive forever. The list is shared, so handler and coroutine
  // fill and read the same one.
  QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [rawSocket = socket.get(), found] {
    while (rawSocket->hasPendingDatagrams()) {
      const QNetworkDatagram datagram = rawSocket->receiveDatagram();
      const Json reply = Json::parse(datagram.data().toStdString(), nullptr, false);
      if (!reply.is_object()) continue;
      const auto app = reply.find("app");
      if (app == reply.end() || !app->is_string() || app->get<std::string>() != kWaiterAppName) continue;
      const auto shop = reply.find("shop");
      // Stricter than shopOrDefault(): a missing "shop" gets the default name, but one of the
      // wrong type drops the whole datagram.
      if (shop != reply.end() && !shop->is_string()) continue;
      // An IPv4 sender may arrive in its IPv6-mapped form; the phone keeps the plain address.
      bool isIPv4 = false;
      const quint32 ipv4 = datagram.senderAddress().toIPv4Address(&isIPv4);
      const QString host = isIPv4 ? QHostAddress(ipv4).toString() : datagram.senderAddress().toString();
      FoundRegister entry{.host = host,
                          .shop = shop != reply.end() ? QString::fromStdString(shop->get<std::string>())
                                                      : QStringLiteral("Morvado")};
      // A register may answer each of the three rounds. A later answer replaces the entry for the
      // same host in place, which keeps the order of first answers and the newest shop name.
      auto same = std::find_if(found->begin(), found->end(), [&](const FoundRegister& r) { return r.host == host; });
      if (same != found->end()) {
        *same = entry;
      } else {
        found->push_back(entry);
      }
    }
  });
  const QByteArray question(kDiscoveryDatagram);
  for (int round = 0; round < 3; ++round) {
    // A failed or short send stops the asking, and whatever has been found so far is returned.
    // Answers are handled while the delay below is awaited.
    if (socket->writeDatagram(question, network.discoveryAddress, network.discoveryPort) != question.size()) break;
    co_await clock->delay(std::chrono::duration_cast<std::chrono::milliseconds>(kDiscoveryWait));
  }
  socket->close();
  co_return *found;
}

QString newWaiterOrderId() {
  quint32 words[2];
  // Two 32-bit words are 8 bytes, and toHex() writes two characters for each byte, which makes 16.
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

const Provider<WaiterPhoneNetwork> waiterPhoneNetworkProvider{"waiterPhoneNetworkProvider",
                                                                     [](Ref&) { return WaiterPhoneNetwork{}; }};

}  // namespace morvado
