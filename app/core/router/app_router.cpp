/*
 * Assembles the register's router from two route tables, small readers that turn query and path
 * text into page arguments, and one redirect function. The page builders and the redirect may run
 * long after goRouter has returned, so they capture what they need: the container's address, and a
 * shared holder through which the shell finds the router. A change of the manage right bumps a
 * counter that the router gets as its refresh signal, and the redirect reads the rights afresh on
 * each run.
 */
#include "core/router/app_router.h"

#include "core/analytics/route_observers_provider.h"
#include "core/widgets/placeholder_screen.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/support/presentation/support_screen.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/staff/data/staff_access.h"

namespace morvado {
namespace {

const QString kInitialLocation = QStringLiteral("/dashboard");

// Category names a location may ask for; the /cloud-sync redirect relies on "backup" being among
// them.
const QStringList kSettingsCategories = {
    QStringLiteral("business"),   QStringLiteral("billing"), QStringLiteral("receipts"),
    QStringLiteral("restaurant"), QStringLiteral("staff"),   QStringLiteral("backup"),
};

// toLongLong clears `ok` for empty, non-numeric or overflowing text: "42" gives 42, while "" and
// "12a" give none. Negative numbers pass.
std::optional<qint64> wholeNumber(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 number = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The estimate to load into the cart.
std::optional<qint64> quotationIdOf(const RouteState& state) {
  return wholeNumber(state.queryParameter(QStringLiteral("quotation")));
}

// Just the exact text "1" counts; "true" or a missing parameter gives false.
bool fromCartOf(const RouteState& state) {
  return state.queryParameter(QStringLiteral("fromCart")) == QStringLiteral("1");
}

// None opens the settings on their default category.
std::optional<QString> settingsCategoryOf(const RouteState& state) {
  std::optional<QString> category = state.queryParameter(QStringLiteral("category"));
  // An unknown name is treated as missing. The match is case-sensitive: "backup" passes, "Backup"
  // gives none.
  return category && kSettingsCategories.contains(*category) ? category : std::nullopt;
}

// The path registerRedirect turned away, or empty text when the location has no `from`.
QString refusedPathOf(const RouteState& state) {
  return state.queryParameter(QStringLiteral("from")).value_or(QString());
}

std::optional<QString> stockFilterOf(const RouteState& state) {
  return state.queryParameter(QStringLiteral("filter"));
}

// A missing or unreadable id becomes -1: "/suppliers/7" gives 7, "/suppliers/abc" gives -1.
qint64 supplierIdOf(const RouteState& state) {
  return wholeNumber(state.pathParameter(QStringLiteral("id"))).value_or(-1);
}

QString shown(const std::optional<qint64>& number) {
  return number ? QString::number(*number) : QStringLiteral("none");
}

QString shown(const std::optional<QString>& text, const QString& absent) { return text.value_or(absent); }

// A plain qint64 would convert to bool and land here, so 7 would read "true"; wrap numbers in an
// optional or format them directly.
QString shown(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

std::unique_ptr<QWidget> placeholder(const QString& title, PlaceholderScreen::Arguments arguments = {}) {
  return std::make_unique<PlaceholderScreen>(title, std::move(arguments));
}

// The title is copied into the builder, which outlives this call.
PageBuilder placeholderOf(const QString& title) {
  return [title](const RouteState&) { return placeholder(title); };
}

// The /support builder keeps `container` as a bare pointer, so the container must still exist
// whenever that page is built.
std::vector<Route> shellRoutes(ProviderContainer* container) {
  return {
      {QStringLiteral("/dashboard"), placeholderOf(QStringLiteral("Dashboard"))},
      {QStringLiteral("/billing"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("Billing"), {{QStringLiteral("quotation"), shown(quotationIdOf(state))}});
       }},
      {QStringLiteral("/tables"), placeholderOf(QStringLiteral("Tables"))},
      {QStringLiteral("/items"), placeholderOf(QStringLiteral("Items"))},
      {QStringLiteral("/reports"), placeholderOf(QStringLiteral("Reports"))},
      {QStringLiteral("/quotations"), placeholderOf(QStringLiteral("Estimates"))},
      {QStringLiteral("/quotations/create"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("New estimate"), {{QStringLiteral("fromCart"), shown(fromCartOf(state))}});
       }},
      {QStringLiteral("/customers"), placeholderOf(QStringLiteral("Customers"))},
      {QStringLiteral("/settings"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("Settings"),
                            {{QStringLiteral("category"), shown(settingsCategoryOf(state), QStringLiteral("default"))}});
       }},
      {QStringLiteral("/restricted"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("Restricted"), {{QStringLiteral("from"), refusedPathOf(state)}});
       }},
      {QStringLiteral("/support"), [container](const RouteState&) -> std::unique_ptr<QWidget> {
         return std::make_unique<SupportScreen>(*container);
       }},
  };
}

std::vector<Route> fullScreenRoutes() {
  return {
      {QStringLiteral("/printer-settings"), placeholderOf(QStringLiteral("Printer settings"))},
      {QStringLiteral("/payment-settings"), placeholderOf(QStringLiteral("Payment methods"))},
      {QStringLiteral("/shop-profile"), placeholderOf(QStringLiteral("Shop profile"))},
      {QStringLiteral("/team-management"), placeholderOf(QStringLiteral("Team management"))},
      {QStringLiteral("/returns"), placeholderOf(QStringLiteral("Returns"))},
      {QStringLiteral("/purchase-orders"), placeholderOf(QStringLiteral("Purchase orders"))},
      {QStringLiteral("/stock"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("Stock"),
                            {{QStringLiteral("filter"), shown(stockFilterOf(state), QStringLiteral("none"))}});
       }},
      {QStringLiteral("/notifications"), placeholderOf(QStringLiteral("Notifications"))},
      {QStringLiteral("/suppliers"), placeholderOf(QStringLiteral("Suppliers"))},
      {QStringLiteral("/suppliers/:id"),
       [](const RouteState& state) {
         return placeholder(QStringLiteral("Supplier"),
                            {{QStringLiteral("id"), QString::number(supplierIdOf(state))}});
       }},
      {QStringLiteral("/expenses"), placeholderOf(QStringLiteral("Expenses"))},
      {QStringLiteral("/shifts"), placeholderOf(QStringLiteral("Shifts"))},
      {QStringLiteral("/gst-filing"), placeholderOf(QStringLiteral("GST filing"))},
      {QStringLiteral("/staff"), placeholderOf(QStringLiteral("Staff"))},
      {QStringLiteral("/attendance"), placeholderOf(QStringLiteral("Attendance"))},
      {QStringLiteral("/kitchen"), placeholderOf(QStringLiteral("Kitchen"))},
      {QStringLiteral("/waiter-devices"), placeholderOf(QStringLiteral("Waiter devices"))},
      {QStringLiteral("/table-management"), placeholderOf(QStringLiteral("Table management"))},
  };
}

// Reads the rights and settings as they are now; the first rule that applies decides.
std::optional<QString> registerRedirect(ProviderContainer& container, const QString& path) {
  // Comes first, so a refusal by rights wins over the rules below; for managers the route is not
  // even looked up.
  if (!container.read(canManageProvider) && isAdminOnlyRoute(path)) {
    return locationWithQuery(QStringLiteral("/restricted"), {{QStringLiteral("from"), path}});
  }
  if (path == QStringLiteral("/customers") && !container.read(customerModuleVisibleProvider)) {
    return QStringLiteral("/dashboard");
  }
  // No page of its own: the backup settings live there.
  if (path == QStringLiteral("/cloud-sync")) return QStringLiteral("/settings?category=backup");
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Router> goRouter(Ref& ref) {
  // The number itself means nothing; it has to differ each time, because setState stays silent on
  // equal values. Two changes of the right take it from 0 to 1 to 2.
  auto refreshCounter = std::make_shared<StateController<int>>(0);
  // Listens instead of watching: a watch would rebuild the router on a change of rights and start
  // it over on the dashboard.
  ref.listen(canManageProvider, [refreshCounter](bool) { refreshCounter->update([](int count) { return count + 1; }); });
  ref.onDispose([refreshCounter] { refreshCounter->dispose(); });

  const RouteObserverFactory& observers = ref.read(routeObserversProvider);
  ProviderContainer* container = &ref.container();

  // The shell navigates through the router, which exists only once built.
  auto routerHolder = std::make_shared<std::weak_ptr<Router>>();

  RouterConfig config;
  // The holder has a weak pointer because the router owns this builder through its config; a
  // strong one would form a cycle and the router would never be freed. It is filled only after the
  // Router is constructed, so the shell gets the holder itself.
  config.shell = ShellRoute{[container, routerHolder](const QString& path, QWidget* pageArea) {
                              return std::make_unique<ShellLayout>(*container, routerHolder, path, pageArea);
                            },
                            shellRoutes(container), observers()};
  config.routes = fullScreenRoutes();
  config.initialLocation = kInitialLocation;
  // Someone may still hold the router when the container is gone; the watch is checked before the
  // bare pointer is used, and the answer is then no redirect.
  config.redirect = [container, alive = container->watch()](const RouteLocation& location) -> std::optional<QString> {
    if (!alive.alive()) return std::nullopt;
    return registerRedirect(*container, location.path);
  };
  config.refreshListenable = refreshCounter;
  // A second call of the factory, so the shell and the outer router each get their own result.
  config.observers = observers();
  auto router = std::make_shared<Router>(std::move(config));
  *routerHolder = router;
  return router;
}

}  // namespace morvado
