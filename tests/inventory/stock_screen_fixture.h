// A register database on a real file with a container over it, for the tests
// that drive the stock screens: items and movements are written as the app
// writes them, and dialogs the screens open are found among the top windows.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/save_file_dialog.h"
#include "support/fake_clock.h"
#include "support/qt_print.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace morvado::testing {

struct StockItem {
  QString name = QStringLiteral("Item");
  double stock = 0;
  bool unlimited = false;
  std::optional<double> lowStockThreshold{};
  QString sellUnit = QStringLiteral("NOS");
  std::optional<double> costPrice{};
  double price = 10;
  std::optional<QString> code{};
  std::int64_t categoryId = 1;
};

// Answers the save dialog with a fixed path and keeps what it was asked.
class ScriptedSaveDialog : public SaveFileDialog {
 public:
  Task<QString> askSavePath(QPointer<QWidget>, QString title, QString suggestedName, QString) override {
    askedTitle = title;
    askedName = suggestedName;
    co_return answer;
  }
  QString answer;
  QString askedTitle;
  QString askedName;
};

class StockScreenTest : public ::testing::Test {
 protected:
  StockScreenTest()
      : container([this] {
          auto overrides = folder.overrides();
          overrides.push_back(clockProvider.overrideWithValue(clock));
          overrides.push_back(saveFileDialogProvider.overrideWithValue(saveDialog));
          return overrides;
        }()),
        db(container.read(appDatabaseProvider)) {
    // The shop's currency is settled before a screen opens: the region's, read at the start, could arrive at any
    // moment after and draw every row again.
    await(container.read(preferencesProvider)->load());
    await(container.notifier(currencyProvider)->setCurrency(QStringLiteral("₹")));
    host.resize(1000, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }

  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }

  std::int64_t addCategory(const QString& name) {
    return await(db->insert(db->categories(), CategoriesCompanion::insert(name)));
  }
  std::int64_t addItem(const StockItem& wanted) {
    return await(db->insert(db->items(), ItemsCompanion::insert(wanted.name, wanted.categoryId, wanted.price,
                                                                {.code = wanted.code,
                                                                 .stockQty = wanted.stock,
                                                                 .unlimitedStock = wanted.unlimited,
                                                                 .sellUnit = wanted.sellUnit,
                                                                 .costPrice = wanted.costPrice,
                                                                 .lowStockThreshold = wanted.lowStockThreshold})));
  }
  Item item(std::int64_t id) { return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle()); }
  std::vector<StockMovement> movements() {
    return await(db->select(db->stockMovements()).orderBy({db->stockMovements().id.asc()}).get());
  }
  QString money(double amount) { return container.read(currencyFormatterProvider).format(amount); }
  QString snackBarText() const {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  template <class D>
  static D* openDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 31), QTime(9, 30)));
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  ProviderContainer container;
  std::shared_ptr<AppDatabase> db;
  QWidget host;
};

}  // namespace morvado::testing
