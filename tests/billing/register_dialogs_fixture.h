// What the register's dialog and checkout tests share: a register on a fresh
// folder with its database file, a fake clock, printer queues the test reads,
// a shown host screen, and a small seeded catalogue.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "features/hardware/data/printer_queue_client.h"
#include "hardware/fake_printer_queues.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <memory>

namespace morvado::testing {

class RegisterDialogsTest : public ::testing::Test {
 protected:
  // `more`: services of the test's own beside the fixture's.
  explicit RegisterDialogsTest(std::vector<ProviderOverride> more = {}) {
    std::vector<ProviderOverride> overrides = folder.overrides();
    for (ProviderOverride& override : more) overrides.push_back(std::move(override));
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(
        printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    runTaskToCompletion(container->read(preferencesProvider)->load());
    runTaskToCompletion(container->notifier(currencyProvider)->setCurrency(QStringLiteral("₹")));
    host->resize(1000, 700);
    host->show();
  }
  ~RegisterDialogsTest() override {
    settle();
    host.reset();
    QApplication::processEvents();
    settle();
    container.reset();
  }

  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }
  std::shared_ptr<AppDatabase> db() { return container->read(appDatabaseProvider); }
  std::shared_ptr<BillingController> cart() { return container->notifier(billingControllerProvider); }
  const BillingState& cartState() { return container->read(billingControllerProvider); }

  Item addItem(const QString& name, double price, const QString& unit = QStringLiteral("NOS"),
               const QString& code = QString()) {
    if (category_ == 0) {
      category_ = await(db()->insert(db()->categories(), CategoriesCompanion::insert(QStringLiteral("General"))));
    }
    ItemsCompanion row;
    row.name = name;
    row.categoryId = category_;
    row.price = price;
    row.stockQty = 50;
    row.sellUnit = unit;
    if (!code.isEmpty()) row.code = code;
    const std::int64_t id = await(db()->insert(db()->items(), std::move(row)));
    return await(db()->select(db()->items()).where(db()->items().id.equals(id)).getSingle());
  }
  // Every statement issued so far has answered and what waited on it has run.
  void settle() {
    if (!container) return;
    await(db()->select(db()->categories()).limit(1).get());
    QApplication::processEvents();
  }
  // The shown dialog of that class over the host; none while there is none.
  template <class D>
  D* shownDialog() {
    for (D* dialog : host->findChildren<D*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter"});
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

 private:
  std::int64_t category_ = 0;
};

}  // namespace morvado::testing
