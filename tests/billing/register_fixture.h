// What the register's cart tests share: a fresh app folder with its database
// file and preferences, a fake clock, and the container the register runs on.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace morvado::testing {

// The catalogue fields a test sets; the rest keep the table's defaults.
struct NewItem {
  QString name;
  double price = 0;
  QString sellUnit = QStringLiteral("NOS");
  double taxPercent = 0;
  std::optional<double> costPrice{};
  double stockQty = 0;
};

// Stops the database's worker when SQLite starts a statement containing
// `marker`, until release(): a read held back while the test changes things.
class WorkerPause {
 public:
  void arm(QString marker);
  bool reached() const;
  void release();
  std::function<void(const QString&)> recorder();

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable released;
    QString marker;
    bool reached = false;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

class RegisterTest : public ::testing::Test {
 protected:
  RegisterTest();
  ~RegisterTest() override;

  std::shared_ptr<BillingController> cart() { return container->notifier(billingControllerProvider); }
  const BillingState& cartState() { return container->read(billingControllerProvider); }
  std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

  // Inserts the item and reads its row back.
  Item insertItem(const NewItem& item);
  // Lets started work finish: every statement and preference write issued so
  // far has answered and what waited on it has run.
  void settle();
  // The register as it starts again on the same folder.
  void restart();

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  WorkerPause databasePause;
  std::unique_ptr<ProviderContainer> container;

 private:
  void start();
};

}  // namespace morvado::testing
