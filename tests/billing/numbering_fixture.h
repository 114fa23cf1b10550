// What the numbering tests share: a register run on a fresh folder with a fake
// clock, restarted on the same folder as the next start would be, and draws
// started without waiting so that their order can be watched.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/billing/data/bill_number_draw.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/wait_until.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>

#include <memory>
#include <optional>
#include <string>

namespace morvado::testing {

// A draw started and not awaited: empty until the counter gives it its number.
struct PendingDraw {
  std::optional<NumberDraw> draw;
  std::string error;
};

inline Task<void> keepDraw(Task<NumberDraw> drawing, std::shared_ptr<PendingDraw> into) {
  try {
    NumberDraw draw = co_await std::move(drawing);
    into->draw.emplace(std::move(draw));
  } catch (const std::exception& error) {
    into->error = error.what();
  }
}

inline std::shared_ptr<PendingDraw> startDraw(Task<NumberDraw> drawing) {
  auto pending = std::make_shared<PendingDraw>();
  spawn(keepDraw(std::move(drawing), pending));
  return pending;
}

class NumberingTest : public ::testing::Test {
 protected:
  void TearDown() override { stop(); }

  std::shared_ptr<AppDatabase> db() { return container->read(appDatabaseProvider); }
  std::shared_ptr<Preferences> preferences() { return container->read(preferencesProvider); }

  // The preferences file as a stopped register leaves it, read at the next start.
  void writePreferences(const nlohmann::json& values) {
    stop();
    QFile file(folder.preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(values.dump()));
    file.close();
    container = start();
  }
  // The next start after the preferences file was lost.
  void restartWithoutPreferences() {
    stop();
    // Checkout writes no counters; a draw confirmed before has written its file.
    if (QFile::exists(folder.preferencesFile())) ASSERT_TRUE(QFile::remove(folder.preferencesFile()));
    container = start();
  }
  std::optional<qint64> storedInt(const QString& key) { return preferences()->getInt(key); }
  std::optional<QString> storedText(const QString& key) { return preferences()->getString(key); }

  // A bill row as checkout writes it, straight through the typed layer.
  void insertBill(BillsCompanion columns) {
    columns.totalAmount = 100.0;
    columns.paymentMode = QStringLiteral("Cash");
    if (!columns.billDateTime.present()) columns.billDateTime = clock->now();
    await(db()->insert(db()->bills(), std::move(columns)));
  }
  void insertArchivedBill(ArchivedBillsCompanion columns) {
    columns.totalAmount = 100.0;
    columns.paymentMode = QStringLiteral("Cash");
    await(db()->insert(db()->archivedBills(), std::move(columns)));
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 31), QTime(21, 0)));
  std::unique_ptr<ProviderContainer> container = start();

 private:
  // Once the store's read is done (a read still running would see the file being rewritten)
  // and the database file is closed.
  void stop() {
    if (!container) return;
    await(preferences()->load());
    await(db()->close());
    container.reset();
  }
  std::unique_ptr<ProviderContainer> start() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    return std::make_unique<ProviderContainer>(overrides);
  }
};

}  // namespace morvado::testing
