// A register on a temporary folder for the supplier and purchase screens: a
// fixed clock, rupees, and ways to find the dialog a click opened.
#pragma once

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/widgets/app_snack_bar.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/supplier_repository.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

namespace morvado::testing {

// Tests reach the database and both repositories through the one container, and hand that same
// container to the screens they open. What a test writes is therefore what the screen reads.
class PurchasesScreenTest : public ::testing::Test {
 protected:
  PurchasesScreenTest() {
    await(container.read(preferencesProvider)->load());
    host.resize(900, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }
  // Closes dialogs a test left open, then runs one query to its end. Both happen while the
  // container and the folder still exist, because members are destroyed only after this body.
  ~PurchasesScreenTest() override {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    }
    await(database()->select(database()->suppliers()).get());
  }

  std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
  std::shared_ptr<SupplierRepository> suppliers() { return container.read(supplierRepositoryProvider); }
  std::shared_ptr<PurchaseOrderRepository> orders() { return container.read(purchaseOrderRepositoryProvider); }
  std::int64_t addItem(const QString& name, double stock, const QString& unit = QStringLiteral("NOS"),
                       std::optional<QString> code = std::nullopt) {
    return await(database()->insert(database()->items(),
                                    ItemsCompanion::insert(name, 1, 100, {.code = code, .stockQty = stock, .sellUnit = unit})));
  }

  // The visible dialog of that type, once it is there.
  template <class D>
  static D* shown() {
    // Looks through the top-level windows until a visible one has the type D. The result is null
    // if none turned up in time, so callers check it before use.
    D* found = nullptr;
    waitUntil([&found] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<D*>(window); dialog && dialog->isVisible()) found = dialog;
      }
      return found != nullptr;
    });
    return found;
  }
  // For dialogs known by object name instead of a class of their own. It also returns null when
  // none appears.
  static QDialog* shownNamed(const QString& objectName) {
    QDialog* found = nullptr;
    waitUntil([&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible()) found = qobject_cast<QDialog*>(window);
      }
      return found != nullptr;
    });
    return found;
  }
  // Clicks the first visible button whose text matches exactly. If there is none, a failure is
  // recorded but the test carries on. The dialog must not be null.
  static void press(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      if (button->text() == text && button->isVisible()) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }
  // Gives an empty string while no message is showing, so it can be polled before the first one
  // appears.
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  template <class D>
  static bool gone() {
    // Looks once and does not wait, so callers poll it. A dialog that is hidden but not yet
    // deleted counts as gone.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<D*>(window) && window->isVisible()) return false;
    }
    return true;
  }

  // The order of these members matters: the container's initializer reads both folder and clock,
  // so they must be built before it and destroyed after it.
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 20), QTime(11, 0)));
  ProviderContainer container{[this] {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(currencyFormatterProvider.overrideWithValue(CurrencyFormatter{.symbol = QStringLiteral("₹")}));
    return overrides;
  }()};
  QWidget host;
};

}  // namespace morvado::testing
