/*
 * Answers one HTTP request of a phone or kitchen screen. answerWaiterRequest hands it to
 * routeRequest and turns what is thrown below into a refusal or a logged 500. routeRequest tries
 * the open routes, then the token, then the approval, and calls the coroutine that makes the
 * reply. Pairing counts, PIN throttles and order replies live in the server's WaiterApi and are
 * shared by requests that can interleave at a co_await, so pairing and ordering make their checks
 * and claim their place without one in between.
 */
#include "features/waiter/data/waiter_api.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"
#include "features/kitchen/data/kitchen_service.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "features/waiter/data/waiter_order_service.h"
#include "features/waiter/data/waiter_request_reading.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "features/waiter/data/waiter_tables_reply.h"
#include "features/waiter/data/waiter_web_pages.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// Longer names are cut to these lengths, not refused.
constexpr qsizetype kDeviceNameLength = 60;
constexpr qsizetype kWaiterNameLength = 40;
const QByteArray kTokenHeader = QByteArrayLiteral("x-morvado-token");
const QByteArray kTablePrefix = QByteArrayLiteral("/api/tables/");

HttpReply jsonBodyReply(int status, QByteArray body) {
  static const QByteArray json = QByteArrayLiteral("application/json; charset=utf-8");
  return HttpReply{.status = status, .contentType = json, .body = std::move(body)};
}

HttpReply jsonReply(int status, const Json& body) { return jsonBodyReply(status, jsonUtf8(body)); }

HttpReply errorReply(int status, const QString& message) {
  return jsonReply(status, Json{{"error", message.toStdString()}});
}

// The sentence is fixed so that the cause of a failure goes to the log and not to the client.
HttpReply unexpectedReply() { return errorReply(500, QStringLiteral("The register could not handle this request.")); }

HttpReply documentReply(const QByteArray& document, const QByteArray& contentType) {
  return HttpReply{.status = 200, .contentType = contentType, .body = document, .headers = {{"cache-control", "no-store"}}};
}

// A request the handler cannot go on with; the server was released meanwhile.
class ServerReleased : public std::runtime_error {
 public:
  // Thrown after a co_await, before the container is read again; the catch-all in
  // answerWaiterRequest logs it and answers 500.
  ServerReleased() : std::runtime_error("The waiter server was released") {}
};

QString newToken() {
  QByteArray bytes(16, Qt::Uninitialized);
  // fillRange counts 32-bit words, so 4 words fill the 16 bytes exactly; the two numbers must
  // change together. The token is their hex form, 32 characters.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
  return QString::fromLatin1(bytes.toHex());
}

qint64 clockMillis(const WaiterServerNotifier& server) { return server.container().read(clockProvider)->nowMillis(); }

// The device whose digest matches the token; every stored digest is compared in full.
std::optional<WaiterDevice> authorize(WaiterServerNotifier& server, const IncomingHttpRequest& request) {
  const QByteArray token = request.header(kTokenHeader);
  if (token.isEmpty()) return std::nullopt;
  // Devices are stored with the digest of their token only, so the token sent is hashed before it
  // is compared.
  const QByteArray digest = waiterTokenHash(QString::fromUtf8(token)).toLatin1();
  std::optional<QString> match;
  for (const WaiterDevice& device : server.state().devices) {
    // The comparison stands before !match on purpose: the other way round, a match would end the
    // comparing early, and the time taken would tell where in the list the device is.
    if (equalInConstantTime(device.tokenHash.toLatin1(), digest) && !match) match = device.tokenHash;
  }
  if (!match) return std::nullopt;
  const QDateTime now = server.container().read(clockProvider)->now();
  server.markSeen(*match, now);
  // The device is looked up afresh after markSeen and returned as a copy, which callers can hold
  // across a co_await while the list changes. A device no longer listed counts as not paired.
  for (const WaiterDevice& device : server.state().devices) {
    if (device.tokenHash != *match) continue;
    WaiterDevice seen = device;
    seen.lastSeen = now;
    return seen;
  }
  return std::nullopt;
}

Task<HttpReply> pairDevice(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request) {
  WaiterApi& api = server->api();
  const QString address = QString::fromUtf8(request.remoteAddress);
  // Checked before the code is, so an address with 5 wrong codes in the window is refused even
  // when its next code is right.
  if (api.pairingFailures.countWithin(address, clockMillis(*server)) >= WaiterApi::kAttemptsAllowed) {
    co_return errorReply(429, QStringLiteral("Too many wrong codes. Wait 5 minutes."));
  }
  const Json body = waiterRequestBody(request);
  const QString code = waiterRequestText(body, "code").trimmed();
  const QString expected = server->state().pairingCode;
  // With no pairing code set, everything is refused; without the first test an empty code sent
  // would equal the empty one expected.
  if (expected.isEmpty() || !equalInConstantTime(code.toUtf8(), expected.toUtf8())) {
    api.pairingFailures.record(address, clockMillis(*server));
    co_return errorReply(403, QStringLiteral("Wrong pairing code."));
  }
  // A right code clears the address's wrong ones: after 4 failures and a success, 5 more are
  // allowed.
  api.pairingFailures.forget(address);
  // Counted under the code itself, so a new code starts from zero.
  if (api.pairingsByCode.countWithin(expected, clockMillis(*server)) >= WaiterApi::kPairingsPerCode) {
    co_return errorReply(429,
                         QStringLiteral("Too many phones paired with this code. Wait 5 minutes or ask for a new code."));
  }
  if (api.pairingsByAddress.countWithin(address, clockMillis(*server)) >= WaiterApi::kPairingsPerAddress) {
    co_return errorReply(429, QStringLiteral("Too many phones paired from this address. Wait 5 minutes."));
  }
  const auto waiting = std::count_if(server->state().devices.begin(), server->state().devices.end(),
                                     [](const WaiterDevice& device) { return !device.approved; });
  if (waiting >= WaiterApi::kWaitingDevices) {
    co_return errorReply(
        429, QStringLiteral("Too many phones are waiting for the counter. Try again once it has answered them."));
  }
  // Counted only once every limit has been passed, so a refused phone uses up no pairing. From the
  // checks to addDevice nothing suspends, so two requests cannot both take the last place.
  api.pairingsByCode.record(expected, clockMillis(*server));
  api.pairingsByAddress.record(address, clockMillis(*server));
  QString name = waiterRequestText(body, "device").trimmed();
  if (name.isEmpty()) name = QStringLiteral("Phone");
  const QString token = newToken();
  const QDateTime now = server->container().read(clockProvider)->now();
  server->addDevice({.tokenHash = waiterTokenHash(token),
                     .name = name.left(kDeviceNameLength),
                     .pairedAt = now,
                     .lastSeen = now,
                     .approved = false,
                     .ip = address});
  // Saved before the reply, so the phone receives its token only after the save has finished. The
  // token itself is not kept, so this reply is the one chance to hand it over.
  co_await server->saveDevices();
  Json reply = server->info();
  reply["token"] = token.toStdString();
  reply["approved"] = false;
  co_return jsonReply(200, reply);
}

Task<HttpReply> signIn(std::shared_ptr<WaiterServerNotifier> server, WaiterDevice device, IncomingHttpRequest request) {
  // With PIN login on, the name comes from the staff member whose PIN matches; with it off, the
  // phone's own text is taken, trimmed and cut.
  const Json body = waiterRequestBody(request);
  QString name;
  if (server->container().read(staffLoginEnabledProvider)) {
    WaiterApi& api = server->api();
    // The phone and its address each have their own count, apart from the counter's.
    const QString address = QString::fromUtf8(request.remoteAddress);
    std::vector<std::shared_ptr<PinThrottle>> sources{api.pinTriesByDevice.of(device.tokenHash),
                                                      api.pinTriesByAddress.of(address)};
    std::chrono::seconds wait(0);
    // The longer wait of the two counts: 0 seconds for the phone and 30 for its address make 30.
    for (const std::shared_ptr<PinThrottle>& source : sources) wait = std::max(wait, source->waitLeft());
    if (wait.count() > 0) co_return errorReply(429, pinThrottleMessage(wait));
    Task<std::optional<StaffUser>> checking = server->container().read(staffRepositoryProvider)->verifyRemotePin(
        waiterRequestText(body, "pin"), std::move(sources));
    const std::optional<StaffUser> member = co_await std::move(checking);
    // The server may have been released while the PIN was checked, so this comes before the
    // container is read again.
    if (!server->mounted()) throw ServerReleased();
    if (!member) co_return errorReply(403, QStringLiteral("Wrong PIN."));
    // PIN login switched off meanwhile, or the member's row changed: the PIN signs nobody in.
    if (!server->container().read(staffLoginEnabledProvider) || !api.pinSignIns.signIn(device.tokenHash, *member)) {
      co_return errorReply(403, QStringLiteral("Wrong PIN."));
    }
    name = member->name;
  } else {
    name = waiterRequestText(body, "name").trimmed();
    if (name.isEmpty()) co_return errorReply(400, QStringLiteral("Enter your name."));
    name = name.left(kWaiterNameLength);
  }
  // The change is applied to the device as it is now, not to the copy from the start of the
  // request, which would undo what changed during the PIN check.
  server->updateDevice(device.tokenHash, [&name](const WaiterDevice& current) {
    WaiterDevice signedIn = current;
    signedIn.waiter = name;
    return signedIn;
  });
  co_await server->saveDevices();
  co_return jsonReply(200, Json{{"waiter", name.toStdString()}});
}

Task<HttpReply> menuReply(std::shared_ptr<WaiterServerNotifier> server) {
  Task<Json> reading = server->container().read(waiterOrderServiceProvider)->menu();
  const Json entries = co_await std::move(reading);
  if (!server->mounted()) throw ServerReleased();
  Json reply = server->info();
  reply["currency"] = server->container().read(currencyProvider).toStdString();
  // Menu entries are written last, so one with the same key as a field of info() or "currency"
  // replaces it.
  for (const auto& [key, value] : entries.items()) reply[key] = value;
  co_return jsonReply(200, reply);
}

Task<HttpReply> tablesReply(std::shared_ptr<WaiterServerNotifier> server) {
  Task<QByteArray> reading = server->container().read(waiterTablesReplyProvider)->current();
  // The body is already serialized and nothing is read from the server after the wait, so no
  // mounted() check is needed.
  QByteArray body = co_await std::move(reading);
  co_return jsonBodyReply(200, std::move(body));
}

Task<HttpReply> tableReply(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request) {
  // What follows the prefix is the table id: "/api/tables/7" leaves "7".
  const QString tableId = waiterPathText(request.path.mid(kTablePrefix.size()));
  Task<WaiterTable> reading = server->container().read(waiterOrderServiceProvider)->table(tableId);
  const WaiterTable snapshot = co_await std::move(reading);
  co_return jsonReply(200, snapshot.toJson());
}

// Places the order and makes its reply; whether the reply stands for the order
// id from now on: an accepted order, or one that failed after changing things.
struct PlacedReply {
  HttpReply reply;
  bool keep = false;
  std::optional<WaiterOrderResult> result;
};

// Exceptions of the order service end here and become a reply. orderReply relies on that to reach
// finish(); an id begun and never finished would leave its repeats waiting for ever.
Task<PlacedReply> placeWithReply(std::shared_ptr<WaiterServerNotifier> server, std::vector<WaiterOrderLine> lines,
                             QString tableId, QString waiter) {
  PlacedReply placed;
  std::exception_ptr failure;
  bool partly = false;
  try {
    Task<WaiterOrderResult> placing =
        server->container().read(waiterOrderServiceProvider)->placeOrder(lines, tableId, waiter);
    placed.result = co_await std::move(placing);
    placed.reply = jsonReply(200, placed.result->toJson());
    placed.keep = true;
  } catch (const WaiterOrderException& refused) {
    // A refusal is not kept, so the same order id can be sent again and is then tried anew.
    placed.reply = errorReply(refused.status(), refused.message());
  } catch (const WaiterOrderIncomplete& incomplete) {
    failure = incomplete.cause();
    // Part of the order is already in place, which decides below that the 500 is kept for this id.
    partly = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLog::e(partly ? QStringLiteral("Waiter request failed after the order was partly placed")
                     : QStringLiteral("Waiter request failed"),
              failure);
    placed.reply = unexpectedReply();
    // Sent again, the order must not print or add its lines a second time.
    placed.keep = partly;
  }
  co_return placed;
}

Task<HttpReply> orderReply(std::shared_ptr<WaiterServerNotifier> server, WaiterDevice device, IncomingHttpRequest request) {
  WaiterApi& api = server->api();
  OrderReplyCache& replies = api.orderReplies;
  // Asked for each order, since a sign-in that held for the last one may have ended.
  if (server->container().read(staffLoginEnabledProvider) && !api.pinSignIns.signedIn(device.tokenHash)) {
    co_return errorReply(403, QStringLiteral("Sign in with your staff PIN to send orders."));
  }
  const Json body = waiterRequestBody(request);
  // Each phone's ids are its own: another phone's id answers nothing of this one's.
  const QString orderId = waiterRequestText(body, "orderId");
  const QString replyKey = device.tokenHash + QLatin1Char(' ') + orderId;
  // An order without an id is not matched with earlier ones: sent twice, it is placed twice.
  if (!orderId.isEmpty()) {
    if (std::optional<HttpReply> kept = replies.find(replyKey)) co_return *kept;
    // A repeat that arrives during the placing waits here and gets the same reply, even a refusal
    // that is not kept afterwards.
    if (std::optional<Task<HttpReply>> placing = replies.whenPlaced(replyKey)) co_return co_await std::move(*placing);
  }
  const QString tableId = waiterRequestText(body, "tableId");
  // Read before begin(), so a body that cannot be read throws while no id is marked as being
  // placed.
  std::vector<WaiterOrderLine> lines = waiterOrderLines(body);
  const QString waiter = device.waiter.value_or(device.name);
  double itemCount = 0;
  // Summed now because the lines are moved away below; quantities of 2 and 1.5 make 3.5.
  for (const WaiterOrderLine& line : lines) itemCount += line.qty;

  // Nothing suspends between the lookups above and this line, so a second copy of the order finds
  // the id either absent before the first began or already being placed.
  if (!orderId.isEmpty()) replies.begin(replyKey);
  Task<PlacedReply> placing = placeWithReply(server, std::move(lines), tableId, waiter);
  const PlacedReply placed = co_await std::move(placing);
  // Called for a failed order as well, because its repeats are waiting too.
  if (!orderId.isEmpty()) replies.finish(replyKey, placed.reply, placed.keep);
  // Only an accepted order has a result; a refused or partly placed one is not recorded.
  if (placed.result) {
    server->recordOrder({.time = server->container().read(clockProvider)->now(),
                         .table = placed.result->table.name,
                         .waiter = waiter,
                         .itemCount = itemCount,
                         .kot = placed.result->kot,
                         .kotError = placed.result->kotError,
                         .unconfirmedKot = placed.result->unconfirmedKot});
  }
  co_return placed.reply;
}

Task<HttpReply> kitchenTicketsReply(std::shared_ptr<WaiterServerNotifier> server) {
  ProviderContainer& container = server->container();
  Task<std::vector<KitchenTicket>> reading = container.read(kitchenServiceProvider)->open();
  const std::vector<KitchenTicket> open = co_await std::move(reading);
  // The shop name is read from the server below, so it must still be mounted after the wait.
  if (!server->mounted()) throw ServerReleased();
  Json list = Json::array();
  for (const KitchenTicket& ticket : open) list.push_back(ticket.toJson());
  co_return jsonReply(200, Json{{"shop", server->shopName().toStdString()}, {"tickets", std::move(list)}});
}

Task<HttpReply> kitchenStatusReply(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request) {
  const Json body = waiterRequestBody(request);
  const std::optional<std::int64_t> id = readInteger(body, "id");  // another kind than a number: 500
  const std::optional<KitchenStatus> status = kitchenStatusNamed(waiterRequestText(body, "status"));
  // Both fields are needed, and a status outside the four names is refused like a missing one.
  if (!id || !status) co_return errorReply(400, QStringLiteral("Bad request."));
  ProviderContainer& container = server->container();
  Task<int> changing = container.read(kitchenServiceProvider)->setStatus(*id, *status);
  // The number returned is not looked at; the reply is ok unless the change throws.
  co_await std::move(changing);
  co_return jsonReply(200, Json{{"ok", true}});
}

Task<HttpReply> routeRequest(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request) {
  // Both refer into the request, so neither may be read once a branch has moved it on.
  const QByteArray& method = request.method;
  const QByteArray& path = request.path;
  const bool get = method == "GET";
  if (get && (path == "/" || path == "/waiter" || path == "/index.html")) {
    co_return documentReply(waiterPageHtml(), "text/html; charset=utf-8");
  }
  if (get && (path == "/kitchen" || path == "/kitchen/")) co_return documentReply(kitchenPageHtml(), "text/html; charset=utf-8");
  if (get && path == "/manifest.webmanifest") co_return documentReply(waiterWebManifest(), "application/manifest+json");
  if (get && path == "/api/info") co_return jsonReply(200, server->info());
  if (method == "POST" && path == "/api/pair") co_return co_await pairDevice(server, std::move(request));

  // From here on a token is needed. An unknown path without one therefore gets 401, not 404.
  const std::optional<WaiterDevice> device = authorize(*server, request);
  if (!device) co_return errorReply(401, QStringLiteral("This phone is not paired. Pair it again."));
  // Placed before the approval gate so that a waiting phone can ask whether it has been accepted.
  if (get && path == "/api/status") {
    // With PIN login on, only a PIN typed in this run signs a phone in, as at the counter.
    const bool signedIn = device->waiter && (!server->container().read(staffLoginEnabledProvider) ||
                                             server->api().pinSignIns.signedIn(device->tokenHash));
    co_return jsonReply(200, Json{{"approved", device->approved},
                                  {"waiter", signedIn ? Json(device->waiter->toStdString()) : Json(nullptr)}});
  }
  if (!device->approved) {
    // "pending" sets this 403 apart from those for a wrong PIN or a missing sign-in.
    co_return jsonReply(403, Json{{"error", "Waiting for the counter to accept this phone."}, {"pending", true}});
  }
  if (method == "POST" && path == "/api/login") co_return co_await signIn(server, *device, std::move(request));
  if (get && path == "/api/menu") co_return co_await menuReply(server);
  if (get && path == "/api/tables") {
    // Phones poll the list all day: while nothing changed, the body made last is the answer.
    if (const QByteArray* kept = server->container().read(waiterTablesReplyProvider)->kept()) {
      // The kept body is copied into the reply at once, with no co_await while the pointer is
      // held.
      co_return jsonBodyReply(200, *kept);
    }
    co_return co_await tablesReply(server);
  }
  // The exact "/api/tables" was answered above; this prefix ends in a slash and takes the single
  // tables.
  if (get && path.startsWith(kTablePrefix)) co_return co_await tableReply(server, std::move(request));
  if (method == "POST" && path == "/api/orders") co_return co_await orderReply(server, *device, std::move(request));
  if (get && path == "/api/kitchen") co_return co_await kitchenTicketsReply(server);
  if (method == "POST" && path == "/api/kitchen/status") co_return co_await kitchenStatusReply(server, std::move(request));
  // A known path with another method ends here too, such as GET on "/api/orders".
  co_return errorReply(404, QStringLiteral("Not found"));
}

}  // namespace

Task<HttpReply> answerWaiterRequest(std::shared_ptr<WaiterServerNotifier> server, IncomingHttpRequest request) {
  // Checked first because routing reads the server's state at once; a null server is answered the
  // same way.
  if (!server || !server->mounted()) co_return unexpectedReply();
  std::exception_ptr failure;
  try {
    Task<HttpReply> answering = routeRequest(server, std::move(request));
    co_return co_await std::move(answering);
  } catch (const WaiterOrderException& refused) {
    // Refusals thrown while a body or a table is read carry their own status and sentence and are
    // not logged here.
    co_return errorReply(refused.status(), refused.message());
  } catch (...) {
    failure = std::current_exception();
  }
  AppLog::e(QStringLiteral("Waiter request failed"), failure, StackTrace::current());
  co_return unexpectedReply();
}

}  // namespace morvado
