/*
 * Gives a test its phone side next to a register on loopback: a provider container built on
 * demand, a paired and approved connection, and a private data folder for the secure store.
 */
#include "waiter/waiter_phone_fixture.h"

#include <QDir>
#include <QFile>

namespace morvado::testing {

WaiterPhoneTest::WaiterPhoneTest() {
  // The secure-storage plugin finds its file under the user's data folder.
  qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
}

// The container goes before the engine because its overrides use the engine's messenger.
WaiterPhoneTest::~WaiterPhoneTest() {
  phone_.reset();
  engine_.reset();
  qunsetenv("XDG_DATA_HOME");
}

WaiterPhoneNetwork WaiterPhoneTest::phoneNetwork() {
  return WaiterPhoneNetwork{.discoveryAddress = QHostAddress(QHostAddress::LocalHost),
                            .discoveryPort = server()->discoveryPort().value_or(0),
                            .registerPort = port()};
}

// Built on the first call and then kept. The ports and phoneFakeClock are read only at that
// moment, so both must be set up earlier.
ProviderContainer& WaiterPhoneTest::phone() {
  if (!phone_) {
    engine_ = std::make_unique<RunningEngine>();
    std::vector<ProviderOverride> overrides = phoneFolder_.overrides();
    overrides.push_back(platformMessengerProvider.overrideWithValue(engine_->messenger()));
    overrides.push_back(waiterPhoneNetworkProvider.overrideWithValue(phoneNetwork()));
    if (phoneFakeClock) overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(phoneFakeClock)));
    phone_ = std::make_unique<ProviderContainer>(std::move(overrides));
    await(phone_->read(preferencesProvider)->load());
  }
  return *phone_;
}

WaiterConnection WaiterPhoneTest::pairedPhone(const QString& device) {
  const WaiterConnection connection = await(WaiterClient::pair(QStringLiteral("127.0.0.1"), state().pairingCode, device,
                                                         phoneClock(), port()));
  // The device just paired is the last in the list.
  await(server()->approve(state().devices.back().tokenHash));
  return connection;
}

// A missing file reads as empty text, so a check that a token is absent passes then too.
QString WaiterPhoneTest::secureStoreText() const {
  QFile file(QDir(dataHome_.path()).filePath(QStringLiteral("Morvado/secure_storage.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace morvado::testing
