/*
 * Registers four pages under /customers, all behind the same module switch: the list inside the
 * shell, and the new, detail and edit pages full screen. The builders translate the callbacks of
 * the screens into router calls, so the screens themselves know no paths. The edit page differs
 * from the others: its builder returns an empty holder at once, and showEditForm() puts the form
 * into it when the customer has been read.
 */
#include "features/customers/presentation/customers_routes.h"

#include "core/router/go_router_provider.h"
#include "core/router/route_location.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_form_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/settings/data/customer_module_settings.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QString kCustomersPath = QStringLiteral("/customers");
// This path also has the shape of the pattern below, with "new" in the place of the id; its route
// is registered before that one.
const QString kNewCustomerPath = QStringLiteral("/customers/new");
const QString kCustomerPattern = QStringLiteral("/customers/:id");
const QString kEditCustomerPattern = QStringLiteral("/customers/:id/edit");
// Must equal the name after the colon in both patterns, since it is used both to fill them in and
// to read the id back.
const QString kCustomerIdKey = QStringLiteral("id");

// The form for a stored customer, once it has been read.
Task<void> showEditForm(QPointer<QWidget> holder, ProviderContainer* container, std::int64_t id) {
  const std::optional<Customer> customer = co_await container->read(customerRepositoryProvider)->getById(id);
  // The page may have been closed during the read; the QPointer is then null and there is nothing
  // to fill.
  if (!holder) co_return;
  QLayout* layout = holder->layout();
  // takeAt() hands the item over to the caller, so both the item and its widget are deleted here.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Covers a customer that no longer exists as well as the -1 of an unreadable id.
  if (!customer) {
    layout->addWidget(new QLabel(QStringLiteral("Customer not found"), holder));
    co_return;
  }
  layout->addWidget(new CustomerFormScreen(*container, customer, [container] { container->read(goRouterProvider)->pop(); },
                                           holder));
}

}  // namespace

// Customer 7 gives "/customers/7".
QString customerLocation(std::int64_t id) {
  return locationFromPattern(kCustomerPattern, {{kCustomerIdKey, QString::number(id)}});
}

void addCustomersRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builders run long after this function has returned and copy this pointer, so the container
  // must outlive the route table.
  ProviderContainer* shared = &container;
  const RouteAccess access{.moduleSwitch = &customerModuleVisibleProvider};
  auto pop = [shared] { shared->read(goRouterProvider)->pop(); };
  routes.addShellRoute({.path = kCustomersPath,
                        .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                          // Copied into both callbacks, because the builder's locals are gone by
                          // the time a card is clicked.
                          auto push = [shared](const QString& to) { shared->read(goRouterProvider)->push(to); };
                          return std::make_unique<CustomerListScreen>(
                              *shared, CustomerListNavigation{
                                           .openCustomer = [push](std::int64_t id) { push(customerLocation(id)); },
                                           .addCustomer = [push] { push(kNewCustomerPath); }});
                        },
                        .access = access});
  routes.addFullScreenRoute({.path = kNewCustomerPath,
                             .builder = [shared, pop](const RouteState&) -> std::unique_ptr<QWidget> {
                               // Without a customer the form starts a new one; pop then closes the
                               // page after the save.
                               return std::make_unique<CustomerFormScreen>(*shared, std::nullopt, pop);
                             },
                             .access = access});
  // An id that is no whole number opens the page with -1, which matches no customer.
  routes.addFullScreenRoute(
      {.path = kCustomerPattern,
       .builder = [shared, pop](const RouteState& state) -> std::unique_ptr<QWidget> {
         const std::int64_t id = state.pathNumber(kCustomerIdKey).value_or(-1);
         return std::make_unique<CustomerDetailScreen>(
             *shared, id,
             CustomerDetailNavigation{.edit =
                                          [shared](const Customer& customer) {
                                            // Just the id travels in the location, so the edit
                                            // page reads the customer afresh and does not rely on
                                            // the copy shown here.
                                            shared->read(goRouterProvider)
                                                ->push(locationFromPattern(
                                                    kEditCustomerPattern,
                                                    {{kCustomerIdKey, QString::number(customer.id)}}));
                                          },
                                      .close = pop});
       },
       .access = access});
  routes.addFullScreenRoute({.path = kEditCustomerPattern,
                             .builder = [shared](const RouteState& state) -> std::unique_ptr<QWidget> {
                               // A builder has to return its widget at once, but the read takes
                               // time, hence the holder. Its layout is set before the task is
                               // spawned because showEditForm() uses holder->layout() without a
                               // check.
                               auto holder = std::make_unique<QWidget>();
                               auto* layout = new QVBoxLayout(holder.get());
                               layout->setContentsMargins(0, 0, 0, 0);
                               spawn(showEditForm(holder.get(), shared, state.pathNumber(kCustomerIdKey).value_or(-1)));
                               return holder;
                             },
                             .access = access});
}

}  // namespace morvado
