/*
 * Builds the widget a picture is taken of, and the coroutine that fills it. The empty holder
 * exists at once; seedAndMake then seeds the shop, fills the cart and puts the panel inside. The
 * panel has to come after the seeding, or its first read would find no items.
 */
#include "features/billing/presentation/quick_entry_view_shot_sample.h"

#include "core/database/app_database.h"
#include "features/billing/data/billing_controller.h"
#include "features/inventory/data/db_seeder.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"

#include <QPointer>
#include <QVBoxLayout>

namespace morvado {

namespace {

Task<void> seedAndMake(QPointer<QWidget> holder, ProviderContainer* container, SamplePanelOptions options,
                       std::function<QWidget*(QWidget*)> makePanel) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  co_await DbSeeder(database).seed(BusinessType::retail);
  auto& items = database->items();
  const std::vector<Item> sample =
      co_await database->select(items).orderBy({items.sortOrder.asc(), items.id.asc()}).limit(options.linesInCart + 1).get();
  auto cart = container->notifier(billingControllerProvider);
  // Stops at the shorter of the wanted lines and the items found. With linesInCart = 3 the calls
  // pass 1, 2 and 3 as the second argument, so the lines differ.
  for (int line = 0; line < options.linesInCart && line < static_cast<int>(sample.size()); ++line) {
    cart->addItem(sample.at(static_cast<std::size_t>(line)), line + 1);
  }
  // The holder may have been destroyed during the waits above, and its layout is needed next.
  if (!holder) co_return;
  holder->layout()->addWidget(makePanel(holder));
  co_await untilShown(*container, [container, options] {
    return static_cast<int>(container->read(billingControllerProvider).items.size()) >= options.linesInCart;
  });
  // The panel's own catalogue read was issued after the writes, so one more round trip lets it land.
  co_await database->select(items).limit(1).get();
}

}  // namespace

ShotSubject panelOverSampleCatalogue(ProviderContainer& container, SamplePanelOptions options,
                                     std::function<QWidget*(QWidget* holder)> makePanel) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  holder->resize(1200, 800);
  return ShotSubject{holder, [holder = QPointer<QWidget>(holder), container = &container, options,
                              makePanel = std::move(makePanel)] {
                       return seedAndMake(holder, container, options, makePanel);
                     }};
}

}  // namespace morvado
