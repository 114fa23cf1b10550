// What the tests of the register's panels share: the register's container on
// a real database file (RegisterTest), a shown host window with the app's
// snack bar, catalogue items with codes, and Open Food Facts as a local server.
#pragma once

#include "core/widgets/app_snack_bar.h"
#include "register_fixture.h"
#include "support/fake_http_server.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QWidget>

#include <optional>

namespace morvado::testing {

struct CatalogueItem {
  QString name;
  std::optional<QString> code{};
  double price = 10;
  QString sellUnit = QStringLiteral("NOS");
  std::int64_t categoryId = 1;
};

class RegisterPanelTest : public RegisterTest {
 protected:
  RegisterPanelTest() {
    await(container->read(preferencesProvider)->setString("open_food_facts_base_url", server.baseUrl().toString()));
    host.resize(1200, 800);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }

  Item addItem(const CatalogueItem& wanted) {
    std::shared_ptr<AppDatabase> db = database();
    const std::int64_t id = await(db->insert(
        db->items(), ItemsCompanion::insert(wanted.name, wanted.categoryId, wanted.price,
                                            {.code = wanted.code, .stockQty = 100, .sellUnit = wanted.sellUnit})));
    return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle());
  }
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  template <class D>
  static D* openDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  FakeHttpServer server;
  QWidget host;
};

}  // namespace morvado::testing
