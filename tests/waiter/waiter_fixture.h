// What the waiter tests share: a register on a fresh folder (real database file
// and preferences, a fake clock) whose waiter server listens on a free port of
// 127.0.0.1, with short ways to pair and approve a phone and to call the API.
//
//   class WaiterApi : public WaiterTest {};
//   start();
//   const QString token = pairApproved("Ravi's phone");
//   EXPECT_EQ(get("/api/tables", token).status, 200);
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"
#include "waiter/http_test_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado::testing {

struct MenuItem {
  QString name;
  double price = 0;
  double taxPercent = 0;
  bool unlimited = true;
  double stock = 0;
  bool priceIncludesTax = false;
  std::optional<std::int64_t> categoryId{};  // none: the fixture's "Main"
  int sortOrder = 0;
  bool active = true;
};

class WaiterTest : public ::testing::Test {
 protected:
  // KOTs go to the kitchen display only.
  WaiterTest();
  ~WaiterTest() override;

  std::shared_ptr<WaiterServerNotifier> server() { return container->notifier(waiterServerProvider); }
  const WaiterServerState& state() { return container->read(waiterServerProvider); }
  std::shared_ptr<AppDatabase> db() { return container->read(appDatabaseProvider); }
  void start();
  quint16 port() { return server()->boundPort().value_or(0); }

  HttpAnswer get(const QByteArray& path, const QString& token = {});
  HttpAnswer post(const QByteArray& path, const nlohmann::ordered_json& body, const QString& token = {},
                  const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
  HttpAnswer postRaw(const QByteArray& path, const QByteArray& body, const QString& token = {},
                     const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
  // A new device through the pairing route; its token.
  QString pair(const QString& device = QStringLiteral("Phone"),
               const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
  QString pairApproved(const QString& device = QStringLiteral("Phone"),
                       const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));

  std::int64_t addCategory(const QString& name, bool active = true);
  std::int64_t addItem(const MenuItem& item);
  std::int64_t addModifier(std::int64_t itemId, const QString& name, double extraPrice, bool active = true);
  // Every statement and preference write issued so far has answered.
  void settle();
  // The register as it starts again on the same folder.
  void restart();
  // ... with these preferences changed.
  void restartWith(const nlohmann::ordered_json& changes);
  // ... with its waiter server on this port of 127.0.0.1.
  void restartOn(quint16 port);
  // ... with these deadlines and caps on its clients.
  void restartWith(const HttpServerLimits& limits);
  // ... with its KOTs sent as ESC/POS text to the network printer on this port
  // of 127.0.0.1, which has 300 ms to answer its status.
  void restartWithKitchenPrinterOn(quint16 port);

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;

 private:
  void open();
  void writePreferences(const nlohmann::ordered_json& preferences);
  std::optional<std::int64_t> mainCategory_;
  quint16 httpPort_ = 0;
  HttpServerLimits limits_;
  std::vector<ProviderOverride> extraOverrides_;
};

}  // namespace morvado::testing
