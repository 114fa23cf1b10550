// A waiter phone beside the register of WaiterTest: its own folder, its own
// container (real preferences, the real secure-storage plugin through a
// running engine, the system clock unless a test gives a fake one), aimed at
// the register's ports on 127.0.0.1.
//
//   class PhoneFlow : public WaiterPhoneTest {};
//   start();
//   WaiterClient client(connection, phoneClock());
#pragma once

#include "features/waiter/data/waiter_client.h"
#include "running_engine.h"
#include "waiter/waiter_fixture.h"

#include <QTemporaryDir>

namespace morvado::testing {

class WaiterPhoneTest : public WaiterTest {
 protected:
  WaiterPhoneTest();
  ~WaiterPhoneTest() override;

  // Made at first use, after start(), so it knows the register's ports.
  ProviderContainer& phone();
  std::shared_ptr<Clock> phoneClock() { return phone().read(clockProvider); }
  WaiterPhoneNetwork phoneNetwork();
  std::shared_ptr<Preferences> phonePreferences() { return phone().read(preferencesProvider); }
  std::shared_ptr<SecureStorage> phoneSecureStorage() { return phone().read(secureStorageProvider); }
  // The phone paired and allowed on the register, nobody signed in.
  WaiterConnection pairedPhone(const QString& device = QStringLiteral("Ravi's phone"));
  QString secureStoreText() const;

  // Set before the first phone() to run the phone on a fake clock.
  std::shared_ptr<FakeClock> phoneFakeClock;

 private:
  QTemporaryDir dataHome_;
  TempAppFolder phoneFolder_;
  std::unique_ptr<RunningEngine> engine_;
  std::unique_ptr<ProviderContainer> phone_;
};

}  // namespace morvado::testing
