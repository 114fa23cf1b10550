/*
 * Runs the register's waiter service: an HTTP server for the phones' requests and a UDP socket
 * that answers discovery questions, with the state the settings screen and the request path share.
 * Construction starts a load of the switch, pairing code and device list, and the public
 * operations that change these wait for it through ready(). Operations that suspend keep the
 * notifier alive with a shared pointer and look at mounted() again before they touch the state.
 * Device edits go into the state first and are written to the preferences by a separate
 * saveDevices().
 */
#include "features/waiter/data/waiter_server_notifier.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "features/waiter/data/http_server.h"
#include "features/waiter/data/waiter_api.h"
#include "features/waiter/data/waiter_links.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// 256 * 1024 bytes, handed to the HTTP server as its limit for a request body.
constexpr qsizetype kBodyLimit = 262144;

// A stored list that cannot be trusted as a whole gives no device at all.
std::vector<WaiterDevice> readDevices(const QString& text, const QDateTime& now, bool* readPlainToken) {
  const Json json = Json::parse(text.toStdString(), nullptr, false);
  if (!json.is_array()) return {};
  std::vector<WaiterDevice> devices;
  try {
    for (const Json& element : json) devices.push_back(WaiterDevice::fromJson(element, now, readPlainToken));
  } catch (const JsonFieldError&) {
    *readPlainToken = false;
    // The flag is lowered before this return so that load does not write an empty list over the
    // stored text. One malformed entry among three gives no devices, not two.
    return {};
  }
  return devices;
}

QString devicesText(const std::vector<WaiterDevice>& devices) {
  Json json = Json::array();
  for (const WaiterDevice& device : devices) json.push_back(device.toJson());
  return jsonText(json);
}

// Takes a share of the preferences and its own copy of the text, so the write does not depend on
// the notifier.
Task<void> storeDevices(std::shared_ptr<Preferences> preferences, QString text) {
  co_await preferences->setString(QString::fromLatin1(WaiterServerNotifier::kDevicesKey), std::move(text));
}

// A value of another type counts as missing: the pairing code is then made anew and the device
// list read as empty.
std::optional<QString> storedText(const Preferences& preferences, const char* key) {
  try {
    return preferences.getString(QString::fromLatin1(key));
  } catch (const PreferenceTypeError&) {
    return std::nullopt;
  }
}

bool storedSwitch(const Preferences& preferences) {
  try {
    return preferences.getBool(QString::fromLatin1(WaiterServerNotifier::kEnabledKey)).value_or(false);
  } catch (const PreferenceTypeError&) {
    return false;
  }
}

}  // namespace

// bounded(900000) gives 0 to 899999, so the code runs from 100000 to 999999: six digits with no
// leading zero, the length load insists on.
QString newWaiterPairingCode() { return QString::number(QRandomGenerator::system()->bounded(900000) + 100000); }

WaiterServerNotifier::WaiterServerNotifier(ProviderContainer& container, std::shared_ptr<Preferences> preferences,
                                           WaiterServerBinding binding)
    : StateNotifier<WaiterServerState>(WaiterServerState{}),
      container_(container),
      binding_(std::move(binding)),
      preferences_(std::move(preferences)),
      api_(std::make_unique<WaiterApi>(container.read(clockProvider))) {
  // Once staff login is switched off, PIN sign-ins have no meaning, so all of them end at once.
  followingLogin_ = container_.listen(staffLoginEnabledProvider, [this](bool on) {
    if (!on) api_->pinSignIns.signOutAll();
  });
  // The load gets a plain pointer and a lifetime watch because shared_from_this() cannot be used
  // inside a constructor.
  spawn(load(this, lifetimeWatch(), ready_));
}

WaiterServerNotifier::~WaiterServerNotifier() { closeSockets(); }

Task<void> WaiterServerNotifier::load(WaiterServerNotifier* self, LifetimeWatch alive, Completer<void> done) {
  // Its own share, so the writes below can go on when the notifier is destroyed during a wait.
  std::shared_ptr<Preferences> preferences = self->preferences_;
  try {
    co_await preferences->load();
    // A start waiting on this load keeps the notifier, not its container: a disposed one reads nothing more.
    if (!alive.alive() || !self->mounted()) {
      // Completed on this early exit as well, or coroutines waiting in ready() would never resume.
      done.complete();
      co_return;
    }
    // Read now, while self is known to be alive; after the next wait it may not be.
    const QDateTime now = self->container_.read(clockProvider)->now();
    std::optional<QString> code = storedText(*preferences, kPairingCodeKey);
    // A missing code, one of the wrong type or one of another length is replaced and stored before
    // it is shown.
    if (!code || code->size() != 6) {
      code = newWaiterPairingCode();
      co_await preferences->setString(QString::fromLatin1(kPairingCodeKey), *code);
    }
    bool readPlainToken = false;
    std::vector<WaiterDevice> devices =
        readDevices(storedText(*preferences, kDevicesKey).value_or(QStringLiteral("[]")), now, &readPlainToken);
    // No plain token stays stored once the list has been read.
    if (readPlainToken) co_await preferences->setString(QString::fromLatin1(kDevicesKey), devicesText(devices));
    // The waits above may have outlived the notifier, so self is checked again. The three values
    // enter the state in one step.
    if (alive.alive() && self->mounted()) {
      self->setState(self->state().copyWith(
          {.enabled = storedSwitch(*preferences), .pairingCode = *code, .devices = std::move(devices)}));
    }
  } catch (...) {
    AppLog::w(QStringLiteral("The waiter devices could not be read"), std::current_exception());
  }
  // Reached after a failure too: ready() means that the load has ended, not that it succeeded.
  done.complete();
}

Task<void> WaiterServerNotifier::ready() const { return ready_.task(); }

Task<void> WaiterServerNotifier::start() { return startListening(shared_from_this()); }

Task<void> WaiterServerNotifier::startListening(std::shared_ptr<WaiterServerNotifier> self) {
  co_await self->ready();
  // A held server means the service already runs, so a second start changes nothing.
  if (!self->mounted() || self->http_) co_return;
  const QStringList addresses = co_await runInBackground([] { return lanAddresses(); });
  // A start that overlapped this one bound first.
  if (!self->mounted() || self->http_) co_return;

  // The notifier owns the server, so a shared pointer in its handler would make a cycle and
  // neither would be freed. The handler locks the weak one for each request and passes on null
  // once the notifier is gone.
  std::weak_ptr<WaiterServerNotifier> weak = self;
  auto server = std::make_unique<HttpServer>(
      [weak](IncomingHttpRequest request) { return answerWaiterRequest(weak.lock(), std::move(request)); },
      self->container_.read(clockProvider), kBodyLimit, self->binding_.limits);
  // On failure the server is still a local and is destroyed on return, so http_ stays empty and a
  // later start can try again.
  if (!server->listen(self->binding_.address, self->binding_.httpPort)) {
    AppLog::w(QStringLiteral("Waiter server bind failed"), server->errorString());
    self->setState(self->state().copyWith(
        {.running = false,
         .error = QStringLiteral("Port %1 is busy. Close any other copy of Morvado and try again.")
                      .arg(self->binding_.httpPort)}));
    co_return;
  }
  QObject::connect(server.get(), &HttpServer::acceptError, [](const QString& error) {
    AppLog::w(QStringLiteral("Waiter server error"), error);
  });
  self->http_ = std::move(server);
  // Only a running service reads the staff rows: a waiter phone has no register database.
  self->followingStaff_ = self->container_.listen(
      staffUsersProvider,
      [raw = self.get()](const AsyncValue<std::vector<StaffUser>>& list) {
        // Lists that are loading or failed are passed over, so sign-ins are matched only against
        // staff rows that were fully read.
        if (list.hasValue() && !list.isLoading()) raw->api_->pinSignIns.follow(*list.value());
      },
      true);

  auto discovery = std::make_unique<QUdpSocket>();
  // Discovery is an extra: when its port cannot be bound, the HTTP server keeps running and the
  // state still says running.
  if (discovery->bind(self->binding_.address, self->binding_.discoveryPort)) {
    QObject::connect(discovery.get(), &QUdpSocket::readyRead, [raw = self.get()] { raw->answerDiscovery(); });
    self->discovery_ = std::move(discovery);
  } else {
    AppLog::w(QStringLiteral("Waiter discovery unavailable"), discovery->errorString());
  }
  // Also clears the message an earlier failed start may have left.
  self->setState(self->state().copyWith({.running = true, .clearError = true, .addresses = addresses}));
}

void WaiterServerNotifier::answerDiscovery() {
  // Reads until nothing is pending, because Qt does not signal readyRead again while datagrams are
  // left unread.
  while (discovery_ && discovery_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = discovery_->receiveDatagram();
    if (!datagram.isValid()) return;
    const QString text = QString::fromUtf8(datagram.data()).trimmed();
    // Other traffic on the port gets no answer.
    if (text != QLatin1String(kDiscoveryQuestion)) continue;
    discovery_->writeDatagram(jsonText(info()).toUtf8(), datagram.senderAddress(),
                              static_cast<quint16>(datagram.senderPort()));
  }
}

// Shared by stop, dispose and the destructor, so it must bear being called repeatedly; pointers
// already empty are skipped.
void WaiterServerNotifier::closeSockets() {
  followingStaff_ = {};
  if (http_) http_->close();
  http_.reset();
  if (discovery_) discovery_->close();
  discovery_.reset();
}

// Leaves the stored switch alone, so the service may start again with startIfEnabled.
// setEnabled(false) is what turns it off lastingly.
Task<void> WaiterServerNotifier::stop() {
  closeSockets();
  setState(state().copyWith({.running = false, .clearError = true}));
  co_return;
}

Task<void> WaiterServerNotifier::startIfEnabled() {
  std::shared_ptr<WaiterServerNotifier> self = shared_from_this();
  co_await self->ready();
  if (self->mounted() && self->state().enabled) co_await self->start();
}

Task<void> WaiterServerNotifier::setEnabled(bool enabled) { return changeEnabled(shared_from_this(), enabled); }

Task<void> WaiterServerNotifier::changeEnabled(std::shared_ptr<WaiterServerNotifier> self, bool enabled) {
  co_await self->ready();
  // Stored before the mounted check and before the start, so the choice is kept when the notifier
  // is disposed meanwhile or the port is busy.
  co_await self->preferences_->setBool(QString::fromLatin1(kEnabledKey), enabled);
  if (!self->mounted()) co_return;
  self->setState(self->state().copyWith({.enabled = enabled}));
  if (enabled) {
    co_await self->start();
  } else {
    co_await self->stop();
  }
}

Task<void> WaiterServerNotifier::changeDevices(
    std::shared_ptr<WaiterServerNotifier> self,
    std::function<std::vector<WaiterDevice>(std::vector<WaiterDevice>)> change) {
  // Without this wait, the load could later replace the edited list with the stored one.
  co_await self->ready();
  if (!self->mounted()) co_return;
  // Nothing suspends between reading the list and setting it, so changes made by requests in
  // between cannot be lost.
  self->setState(self->state().copyWith({.devices = change(self->state().devices)}));
  co_await self->saveDevices();
}

Task<void> WaiterServerNotifier::approve(QString tokenHash) {
  return changeDevices(shared_from_this(), [tokenHash](std::vector<WaiterDevice> devices) {
    for (WaiterDevice& device : devices) {
      if (device.tokenHash == tokenHash) device.approved = true;
    }
    return devices;
  });
}

Task<void> WaiterServerNotifier::revoke(QString tokenHash) {
  return changeDevices(shared_from_this(), [tokenHash](std::vector<WaiterDevice> devices) {
    // Removes each entry with this hash; an unknown hash leaves the list as it was, and it is
    // still saved.
    std::erase_if(devices, [&tokenHash](const WaiterDevice& device) { return device.tokenHash == tokenHash; });
    return devices;
  });
}

Task<void> WaiterServerNotifier::regenerateCode() { return newCode(shared_from_this()); }

Task<void> WaiterServerNotifier::newCode(std::shared_ptr<WaiterServerNotifier> self) {
  co_await self->ready();
  const QString code = newWaiterPairingCode();
  // Stored first, so a code that is shown has already been written. Paired devices are not
  // touched.
  co_await self->preferences_->setString(QString::fromLatin1(kPairingCodeKey), code);
  if (self->mounted()) self->setState(self->state().copyWith({.pairingCode = code}));
}

Task<WaiterServerState> WaiterServerNotifier::refreshAddresses() { return addressesNow(shared_from_this()); }

Task<WaiterServerState> WaiterServerNotifier::addressesNow(std::shared_ptr<WaiterServerNotifier> self) {
  const QStringList addresses = co_await runInBackground([] { return lanAddresses(); });
  if (self->mounted()) self->setState(self->state().copyWith({.addresses = addresses}));
  co_return self->state();
}

// Empty while nothing listens; info() then falls back to the configured port.
std::optional<quint16> WaiterServerNotifier::boundPort() const {
  if (!http_ || !http_->isListening()) return std::nullopt;
  return http_->port();
}

std::optional<quint16> WaiterServerNotifier::discoveryPort() const {
  if (!discovery_) return std::nullopt;
  return discovery_->localPort();
}

// The timer and login subscriptions go before the base class is disposed, so neither calls into a
// disposed notifier. Last-seen times not yet shown are dropped.
void WaiterServerNotifier::dispose() {
  closeSockets();
  showingSeen_ = {};
  followingLogin_ = {};
  StateNotifier<WaiterServerState>::dispose();
}

QString WaiterServerNotifier::shopName() const {
  const QString name = container_.read(shopProfileProvider).shopName.trimmed();
  return name.isEmpty() ? QStringLiteral("Morvado") : name;
}

Json WaiterServerNotifier::info() const {
  return Json{{"app", "morvado-waiter"},
              {"protocol", 1},
              {"shop", shopName().toStdString()},
              {"port", boundPort().value_or(binding_.httpPort)},
              {"requiresPin", container_.read(staffLoginEnabledProvider)}};
}

// Changes the state only; the caller uses saveDevices() when the change has to last. An unknown
// hash leaves the devices as they were.
void WaiterServerNotifier::updateDevice(const QString& tokenHash,
                                        const std::function<WaiterDevice(const WaiterDevice&)>& change) {
  std::vector<WaiterDevice> devices;
  devices.reserve(state().devices.size());
  for (const WaiterDevice& device : state().devices) devices.push_back(device.tokenHash == tokenHash ? change(device) : device);
  setState(state().copyWith({.devices = std::move(devices)}));
}

void WaiterServerNotifier::markSeen(const QString& tokenHash, const QDateTime& at) {
  seen_[tokenHash] = at;
  // A running timer is not restarted, so steady traffic cannot put off the display. Three requests
  // from one phone within the interval cause one state change, with the last time.
  if (showingSeen_.active()) return;
  showingSeen_ = container_.read(clockProvider)->singleShot(kSeenShownEvery, [this] { showSeen(); });
}

void WaiterServerNotifier::showSeen() {
  // Cleared first, so that the next markSeen can set a new timer.
  showingSeen_ = {};
  std::map<QString, QDateTime> seen = std::exchange(seen_, {});
  if (!mounted() || seen.empty()) return;
  std::vector<WaiterDevice> devices = state().devices;
  // Goes through the current devices, so a time noted for a phone revoked meanwhile is simply
  // dropped.
  for (WaiterDevice& device : devices) {
    if (const auto found = seen.find(device.tokenHash); found != seen.end()) device.lastSeen = found->second;
  }
  setState(state().copyWith({.devices = std::move(devices)}));
}

// Reaches the preferences only with a later saveDevices().
void WaiterServerNotifier::addDevice(WaiterDevice device) {
  std::vector<WaiterDevice> devices = state().devices;
  devices.push_back(std::move(device));
  setState(state().copyWith({.devices = std::move(devices)}));
}

Task<void> WaiterServerNotifier::saveDevices() {
  // The list as it is now, whatever changes before the write runs.
  return storeDevices(preferences_, devicesText(state().devices));
}

void WaiterServerNotifier::recordOrder(WaiterOrderEvent event) {
  // Counted up for each recorded order, so two otherwise equal events can still be told apart.
  event.sequence = ++orderSequence_;
  std::vector<WaiterOrderEvent> recent{std::move(event)};
  for (const WaiterOrderEvent& older : state().recent) {
    // The new event is already in the list, so a full one keeps its newest entries and loses the
    // oldest.
    if (recent.size() == WaiterServerState::kRecentOrders) break;
    recent.push_back(older);
  }
  setState(state().copyWith({.recent = std::move(recent)}));
}

const Provider<WaiterServerBinding> waiterServerBindingProvider{
    "waiterServerBindingProvider", [](Ref&) { return WaiterServerBinding{}; }};

const StateNotifierProvider<WaiterServerNotifier> waiterServerProvider{
    "waiterServerProvider", [](Ref& ref) {
      // It has to be owned by a shared_ptr, because start, setEnabled and the device edits call
      // shared_from_this().
      return std::make_shared<WaiterServerNotifier>(ref.container(), ref.read(preferencesProvider),
                                                    ref.read(waiterServerBindingProvider));
    }};

}  // namespace morvado
