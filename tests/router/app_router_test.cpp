/*
 * Drives the real router through a provider container and a view, and checks which screen opens,
 * with which arguments, at which location, and whether inside the shell or over it. Register
 * builds that set-up; its title() and arguments() turn the shown page into text, so that tables of
 * cases can compare pages of unrelated classes. The table cases cover direct navigation for owners
 * and cashiers. The single tests cover pushing and popping, back gestures, changes of right or
 * module while a page is open, observers, and the location builders. Each case makes its own
 * Register, so no navigation state passes from one test to another.
 */
#include "app/app_router.h"
#include "core/analytics/route_observers_provider.h"
#include "core/router/pushed_page.h"
#include "core/router/router_error_page.h"
#include "core/router/router_view.h"
#include "core/utils/run_task.h"
#include "core/widgets/placeholder_screen.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/dashboard/presentation/dashboard_routes.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/inventory/presentation/inventory_routes.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/stock_levels_tab.h"
#include "features/inventory/presentation/stock_screen.h"
#include "features/kitchen/presentation/kitchen_screen.h"
#include "features/kitchen/presentation/table_management_screen.h"
#include "features/kitchen/presentation/tables_floor_screen.h"
#include "features/notifications/presentation/notifications_routes.h"
#include "features/notifications/presentation/notifications_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/expenses/presentation/expenses_screen.h"
#include "features/quotations/presentation/create_estimate_screen.h"
#include "features/quotations/presentation/quotations_list_screen.h"
#include "features/purchases/presentation/purchase_orders_screen.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/purchases/presentation/supplier_detail_screen.h"
#include "features/purchases/presentation/suppliers_screen.h"
#include "features/quotations/presentation/quotations_routes.h"
#include "features/returns/presentation/returns_screen.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/presentation/payment_settings_screen.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/data/current_staff.h"
#include "features/shifts/presentation/shifts_screen.h"
#include "features/staff/presentation/attendance_screen.h"
#include "features/staff/presentation/restricted_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/gst/presentation/gst_filing_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/settings/presentation/shop_profile_screen.h"
#include "features/staff/presentation/team_management_screen.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/presentation/staff_routes.h"
#include "features/hardware/presentation/unified_printer_settings_screen.h"
#include "features/support/presentation/support_screen.h"
#include "features/waiter/presentation/waiter_devices_screen.h"
#include "support/settle_events.h"
#include "support/temp_app_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace morvado {
namespace {

using testing::settle;
using testing::TempAppFolder;


// The test's folder, with the preferences the register finds there at start.
std::vector<ProviderOverride> overridesFor(const TempAppFolder& folder, const QByteArray& storedPreferences,
                                           std::vector<ProviderOverride> extra) {
  // Empty bytes mean that no file is written, so such a test starts without stored preferences
  // from here.
  if (!storedPreferences.isEmpty()) {
    // The file is closed, and its bytes flushed, when this block ends. That is before the
    // container exists, so a provider that reads the file finds the whole content.
    QFile file(folder.preferencesFile());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(storedPreferences);
  }
  std::vector<ProviderOverride> overrides = folder.overrides();
  // The extra overrides are the function's own copy, so they can be moved out one by one. They
  // follow those of the folder in the list.
  for (auto& override : extra) overrides.push_back(std::move(override));
  return overrides;
}

// The register as the root app holds it: the router watched, its view shown.
struct Register {
  // The initializer reads folder, which works only because folder is declared before container and
  // is therefore built first.
  explicit Register(std::vector<ProviderOverride> extra = {}, const QByteArray& storedPreferences = {})
      : container(overridesFor(folder, storedPreferences, std::move(extra))) {
    // The callback does nothing; the subscription is there to keep the provider alive. Once it is
    // cancelled the container lets the router go, as IsBuiltAnewWhenWatchedAgain checks.
    keep = container.listen(goRouterProvider, [](const std::shared_ptr<Router>&) {});
    router = container.read(goRouterProvider);
    view = std::make_unique<RouterView>(router);
  }

  // Sets the right on the running container, so it can be called before a navigation to choose the
  // role, or afterwards to see how the open router reacts.
  void setCanManage(bool canManage) { container.notifier(canManageProvider)->set(canManage); }

  // Null when the current page is of another class, so callers test the result before they use it.
  PlaceholderScreen* screen() const { return qobject_cast<PlaceholderScreen*>(view->currentPage()); }
  // Tries the screen classes one after another and gives a fixed label for the first that matches.
  // The labels are the test's own and must equal the titles in the case tables. A new screen needs
  // a line here, or its cases fall through to the last return. qobject_cast works only for classes
  // that declare Q_OBJECT; dynamic_cast also serves those that do not.
  QString title() const {
    if (dynamic_cast<BillingScreen*>(view->currentPage())) return QStringLiteral("Billing");
    if (qobject_cast<SupportScreen*>(view->currentPage())) return QStringLiteral("Support");
    if (qobject_cast<SettingsScreen*>(view->currentPage())) return QStringLiteral("Settings");
    if (qobject_cast<PaymentSettingsScreen*>(view->currentPage())) return QStringLiteral("Payment methods");
    if (qobject_cast<ShopProfileScreen*>(view->currentPage())) return QStringLiteral("Shop profile");
    if (qobject_cast<TeamManagementScreen*>(view->currentPage())) return QStringLiteral("Team management");
    if (qobject_cast<StockScreen*>(view->currentPage())) return QStringLiteral("Stock");
    if (qobject_cast<ReturnsScreen*>(view->currentPage())) return QStringLiteral("Returns");
    if (dynamic_cast<ItemsScreen*>(view->currentPage())) return QStringLiteral("Items");
    if (dynamic_cast<StaffManagementScreen*>(view->currentPage())) return QStringLiteral("Staff");
    if (qobject_cast<AttendanceScreen*>(view->currentPage())) return QStringLiteral("Attendance");
    if (qobject_cast<ShiftsScreen*>(view->currentPage())) return QStringLiteral("Shifts");
    if (qobject_cast<RestrictedScreen*>(view->currentPage())) return QStringLiteral("Restricted");
    if (qobject_cast<NotificationsScreen*>(view->currentPage())) return QStringLiteral("Notifications");
    if (dynamic_cast<UnifiedPrinterSettingsScreen*>(view->currentPage())) return QStringLiteral("Printer settings");
    if (qobject_cast<WaiterDevicesScreen*>(view->currentPage())) return QStringLiteral("Waiter devices");
    if (dynamic_cast<TablesFloorScreen*>(view->currentPage())) return QStringLiteral("Tables");
    if (dynamic_cast<KitchenScreen*>(view->currentPage())) return QStringLiteral("Kitchen");
    if (dynamic_cast<TableManagementScreen*>(view->currentPage())) return QStringLiteral("Table management");
    if (qobject_cast<PurchaseOrdersScreen*>(view->currentPage())) return QStringLiteral("Purchase orders");
    if (qobject_cast<SuppliersScreen*>(view->currentPage())) return QStringLiteral("Suppliers");
    if (qobject_cast<SupplierDetailScreen*>(view->currentPage())) return QStringLiteral("Supplier");
    if (qobject_cast<ExpensesScreen*>(view->currentPage())) return QStringLiteral("Expenses");
    if (qobject_cast<CustomerListScreen*>(view->currentPage())) return QStringLiteral("Customers");
    if (qobject_cast<QuotationsListScreen*>(view->currentPage())) return QStringLiteral("Estimates");
    if (dynamic_cast<DashboardScreen*>(view->currentPage())) return QStringLiteral("Dashboard");
    if (dynamic_cast<ReportsScreen*>(view->currentPage())) return QStringLiteral("Reports");
    if (qobject_cast<GstFilingScreen*>(view->currentPage())) return QStringLiteral("GST filing");
    if (qobject_cast<CreateEstimateScreen*>(view->currentPage())) return QStringLiteral("New estimate");
    // Also reached when there is no current page, since a cast of null gives null. The text then
    // makes the comparison fail with a readable message instead of a crash.
    return screen() ? screen()->title() : QStringLiteral("not a placeholder");
  }
  // Gives the arguments as the open screen holds them, not as the location spells them, so a value
  // that was parsed wrongly or dropped on the way shows up. A page with no branch here and no
  // placeholder arguments gives an empty string.
  QString arguments() const {
    QStringList shown;
    if (const auto* hub = qobject_cast<SettingsScreen*>(view->currentPage())) {
      // A category without a route reads as "about". This branch does not return: the casts below
      // fail for a settings page, and the single entry is joined at the end, for example to
      // "category=staff".
      shown.append(QStringLiteral("category=") + settingsCategoryNumbered(hub->selectedCategory())->route.value_or("about"));
    }
    if (const auto* billing = dynamic_cast<BillingScreen*>(view->currentPage())) {
      // An absent number becomes "none", so "/billing" and "/billing?quotation=x" both read
      // "quotation=none", while "quotation=12" reads back as 12.
      const std::optional<std::int64_t> estimate = billing->requestedQuotation();
      return QStringLiteral("quotation=") + (estimate ? QString::number(*estimate) : QStringLiteral("none"));
    }
    if (auto* stock = qobject_cast<StockScreen*>(view->currentPage())) {
      // Indexed by the numeric value of the filter, so the order here must follow the enum: 0 is
      // "all", 1 "low", 2 "out". A value added to the enum needs an entry here, or the index runs
      // past the end.
      static const char* const kFilters[] = {"all", "low", "out"};
      return QStringLiteral("filter=") + kFilters[static_cast<int>(stock->levelsTab()->filter())];
    }
    if (const auto* estimate = qobject_cast<CreateEstimateScreen*>(view->currentPage())) {
      return estimate->fromCart() ? QStringLiteral("fromCart=true") : QStringLiteral("fromCart=false");
    }
    if (const auto* supplier = qobject_cast<SupplierDetailScreen*>(view->currentPage())) {
      return QStringLiteral("id=") + QString::number(supplier->supplierId());
    }
    if (auto* restricted = qobject_cast<RestrictedScreen*>(view->currentPage())) {
      return QStringLiteral("from=") + restricted->blockedPath();
    }
    if (screen()) {
      for (const auto& [name, value] : screen()->arguments()) shown.append(name + QLatin1Char('=') + value);
    }
    return shown.join(QStringLiteral(", "));
  }
  // The shell's page counts as shown only while no full-screen page is stacked over it.
  bool inShell() const { return router->fullScreenPages().empty(); }

  // Members are destroyed in reverse order: the view first, then the router, the subscription and
  // the container, and the folder last. Moving folder below container would also break the
  // constructor, which reads it.
  TempAppFolder folder;
  ProviderContainer container;
  Subscription keep;
  std::shared_ptr<Router> router;
  std::unique_ptr<RouterView> view;
};

// One row of the route tables. The strings are plain pointers, which is enough because the rows
// are filled from literals that live as long as the program. landsOn is the location after
// redirects, so it differs from location where the router sends the register elsewhere.
struct RouteCase {
  const char* location;
  bool canManage;
  const char* title;
  const char* arguments;
  const char* landsOn;
  bool inShell;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RouteCase. A failing row is then named like "/stock cashier" instead of being dumped as bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.location << (c.canManage ? " owner" : " cashier"); }

class RegisterRouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RegisterRouteTable, OpensTheScreenWithItsArguments) {
  const RouteCase& c = GetParam();
  Register app;
  // Set before the navigation, so that go() is judged by the right of this case and not by the one
  // the container starts with.
  app.setCanManage(c.canManage);
  app.router->go(c.location);
  EXPECT_EQ(app.title(), c.title);
  EXPECT_EQ(app.arguments(), c.arguments);
  // Compared apart from the title, because a redirect can show the proper screen and still leave
  // the wrong location, and an ignored argument must stay in the location: "/billing?quotation=x"
  // is kept as typed.
  EXPECT_EQ(app.router->location(), c.landsOn);
  EXPECT_EQ(app.inShell(), c.inShell);
}

// Names for the canManage column, so that a row says whose right it uses.
constexpr bool kOwner = true;
constexpr bool kCashier = false;

// Pages that open inside the shell, with the right to manage. Values that do not parse fall back
// without an error: "x" and "12.5" give no estimate, fromCart is true for "1" but not for "true",
// and a category is matched by exact case, so "Staff" opens business. "/cloud-sync" is an alias
// whose landing location is "/settings?category=backup".
INSTANTIATE_TEST_SUITE_P(
    ShellPages, RegisterRouteTable,
    ::testing::Values(
        RouteCase{"/dashboard", kOwner, "Dashboard", "", "/dashboard", true},
        RouteCase{"/billing?quotation=12", kOwner, "Billing", "quotation=12", "/billing?quotation=12", true},
        RouteCase{"/billing?quotation=x", kOwner, "Billing", "quotation=none", "/billing?quotation=x", true},
        RouteCase{"/billing?quotation=12.5", kOwner, "Billing", "quotation=none", "/billing?quotation=12.5", true},
        RouteCase{"/billing", kOwner, "Billing", "quotation=none", "/billing", true},
        RouteCase{"/tables", kOwner, "Tables", "", "/tables", true},
        RouteCase{"/items", kOwner, "Items", "", "/items", true},
        RouteCase{"/reports", kOwner, "Reports", "", "/reports", true},
        RouteCase{"/quotations", kOwner, "Estimates", "", "/quotations", true},
        RouteCase{"/quotations/create?fromCart=1", kOwner, "New estimate", "fromCart=true",
                  "/quotations/create?fromCart=1", true},
        RouteCase{"/quotations/create?fromCart=true", kOwner, "New estimate", "fromCart=false",
                  "/quotations/create?fromCart=true", true},
        RouteCase{"/quotations/create", kOwner, "New estimate", "fromCart=false", "/quotations/create", true},
        RouteCase{"/customers", kOwner, "Customers", "", "/customers", true},
        RouteCase{"/settings?category=staff", kOwner, "Settings", "category=staff", "/settings?category=staff", true},
        RouteCase{"/settings?category=Staff", kOwner, "Settings", "category=business", "/settings?category=Staff", true},
        RouteCase{"/settings?category=tax", kOwner, "Settings", "category=business", "/settings?category=tax", true},
        RouteCase{"/settings", kOwner, "Settings", "category=business", "/settings", true},
        RouteCase{"/restricted?from=%2Fstock", kOwner, "Restricted", "from=/stock", "/restricted?from=%2Fstock", true},
        RouteCase{"/restricted", kOwner, "Restricted", "from=", "/restricted", true},
        RouteCase{"/support", kOwner, "Support", "", "/support", true},
        RouteCase{"/cloud-sync", kOwner, "Settings", "category=backup", "/settings?category=backup", true}));

// Pages that cover the shell, hence false in the last column. A supplier id that is not a number
// arrives as -1, and the stock filter is matched by exact case, so "Low" shows all items while the
// location keeps the typed text.
INSTANTIATE_TEST_SUITE_P(
    FullScreenPages, RegisterRouteTable,
    ::testing::Values(
        RouteCase{"/printer-settings", kOwner, "Printer settings", "", "/printer-settings", false},
        RouteCase{"/payment-settings", kOwner, "Payment methods", "", "/payment-settings", false},
        RouteCase{"/shop-profile", kOwner, "Shop profile", "", "/shop-profile", false},
        RouteCase{"/team-management", kOwner, "Team management", "", "/team-management", false},
        RouteCase{"/returns", kOwner, "Returns", "", "/returns", false},
        RouteCase{"/purchase-orders", kOwner, "Purchase orders", "", "/purchase-orders", false},
        RouteCase{"/stock?filter=low", kOwner, "Stock", "filter=low", "/stock?filter=low", false},
        RouteCase{"/stock", kOwner, "Stock", "filter=all", "/stock", false},
        RouteCase{"/stock?filter=out", kOwner, "Stock", "filter=out", "/stock?filter=out", false},
        RouteCase{"/stock?filter=Low", kOwner, "Stock", "filter=all", "/stock?filter=Low", false},
        RouteCase{"/notifications", kOwner, "Notifications", "", "/notifications", false},
        RouteCase{"/suppliers", kOwner, "Suppliers", "", "/suppliers", false},
        RouteCase{"/suppliers/7", kOwner, "Supplier", "id=7", "/suppliers/7", false},
        RouteCase{"/suppliers/abc", kOwner, "Supplier", "id=-1", "/suppliers/abc", false},
        RouteCase{"/expenses", kOwner, "Expenses", "", "/expenses", false},
        RouteCase{"/shifts", kOwner, "Shifts", "", "/shifts", false},
        RouteCase{"/gst-filing", kOwner, "GST filing", "", "/gst-filing", false},
        RouteCase{"/staff", kOwner, "Staff", "", "/staff", false},
        RouteCase{"/attendance", kOwner, "Attendance", "", "/attendance", false},
        RouteCase{"/kitchen", kOwner, "Kitchen", "", "/kitchen", false},
        RouteCase{"/waiter-devices", kOwner, "Waiter devices", "", "/waiter-devices", false},
        RouteCase{"/table-management", kOwner, "Table management", "", "/table-management", false}));

// What a cashier gets. The refused path travels percent-encoded in "from" and without its query:
// "/stock?filter=low" lands on "/restricted?from=%2Fstock". "/cloud-sync" is refused as
// "/settings", which shows that the alias is resolved before the right is checked. The restricted
// page lies in the shell, even where the refused page is full-screen. The last rows are pages a
// cashier may open, so a rule that refuses too much fails as well.
INSTANTIATE_TEST_SUITE_P(
    CashierRedirects, RegisterRouteTable,
    ::testing::Values(
        RouteCase{"/stock?filter=low", kCashier, "Restricted", "from=/stock", "/restricted?from=%2Fstock", true},
        RouteCase{"/suppliers/7", kCashier, "Restricted", "from=/suppliers/7", "/restricted?from=%2Fsuppliers%2F7",
                  true},
        RouteCase{"/cloud-sync", kCashier, "Restricted", "from=/settings", "/restricted?from=%2Fsettings", true},
        RouteCase{"/reports", kCashier, "Restricted", "from=/reports", "/restricted?from=%2Freports", true},
        RouteCase{"/returns", kCashier, "Restricted", "from=/returns", "/restricted?from=%2Freturns", true},
        // An encoded path is refused like the plain one.
        RouteCase{"/st%6Fck", kCashier, "Restricted", "from=/stock", "/restricted?from=%2Fstock", true},
        RouteCase{"/dashboard", kCashier, "Dashboard", "", "/dashboard", true},
        RouteCase{"/billing?quotation=3", kCashier, "Billing", "quotation=3", "/billing?quotation=3", true},
        RouteCase{"/quotations/create?fromCart=1", kCashier, "New estimate", "fromCart=true",
                  "/quotations/create?fromCart=1", true},
        RouteCase{"/notifications", kCashier, "Notifications", "", "/notifications", false},
        RouteCase{"/shifts", kCashier, "Shifts", "", "/shifts", false}));

TEST(RegisterRouter, StartsOnTheDashboardInsideTheShell) {
  Register app;
  EXPECT_EQ(app.router->location(), "/dashboard");
  EXPECT_EQ(app.title(), "Dashboard");
  // Fetched once and read again after the next navigation: the same frame must stay in place and
  // only move its selection, here from 0 to 6.
  auto* shell = dynamic_cast<ShellLayout*>(app.view->shellFrame());
  // A fatal check, because the next line would dereference a null pointer.
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->selectedIndex(), 0);
  app.router->go("/settings?category=backup");
  EXPECT_EQ(shell->selectedIndex(), 6);
}

TEST(RegisterRouter, UnknownPathShowsTheErrorPage) {
  Register app;
  // The query is part of the test: the message repeats the whole location, not just its path.
  app.router->go("/nowhere?x=1");
  auto* error = qobject_cast<RouterErrorPage*>(app.view->currentPage());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "There is no page at /nowhere?x=1.");
}

TEST(RegisterRouter, FullScreenPageCoversTheShellAndBackReturnsToThePageBelow) {
  Register app;
  // No estimate: one that is not there would send the register on to "/billing" by itself.
  app.router->go("/billing");
  // Kept as a pointer to show below that going back uncovers the very same widget rather than a
  // newly built billing page.
  QWidget* billing = app.view->currentPage();
  app.router->push("/stock?filter=out");
  EXPECT_EQ(app.title(), "Stock");
  // The view itself is never shown in this test, so isVisible() would be false for everything in
  // it. isVisibleTo() asks whether the frame would be visible if the view were, which tells a
  // hidden shell from a covered one.
  EXPECT_FALSE(app.view->shellFrame()->isVisibleTo(app.view.get()));

  EXPECT_TRUE(app.router->pop());
  // The page and frame checks come after the events have been handled, so they see the state once
  // the pop has run its course.
  settle();
  EXPECT_EQ(app.view->currentPage(), billing);
  EXPECT_EQ(app.arguments(), "quotation=none");
  EXPECT_TRUE(app.view->shellFrame()->isVisibleTo(app.view.get()));
}

// Each page pushed over the app has its way back: a back control, Escape. Taken
// from the route table, so a page added later is held to it too.
TEST(RegisterRouter, EveryPushedPageHasABackControlAndEscapeReturnsToThePageBelow) {
  Register app;
  app.view->resize(1200, 700);
  // The view must really be shown here: isVisible() on the back button is true only when the
  // ancestors are visible too.
  app.view->show();
  settle();
  // The expectations at the end of each round leave the register on the dashboard, which is where
  // the next push starts.
  for (const Route& route : app.router->fullScreenRoutes()) {
    // Puts "1" in place of each path parameter, so a pattern like "/suppliers/:id" becomes
    // "/suppliers/1". The copy is needed because replace() changes the string it is called on.
    const QString location = QString(route.path).replace(QRegularExpression(QStringLiteral(":[a-zA-Z]+")), QStringLiteral("1"));
    // Adds the location to any failure inside the loop, which would otherwise not say which route
    // it belongs to.
    SCOPED_TRACE(location.toStdString());
    app.router->push(location);
    settle();
    if (app.inShell()) continue;  // sent on to a page of the shell
    QWidget* page = app.view->currentPage();
    ASSERT_NE(page, nullptr);
    // A pushed page sits directly inside its PushedPage frame. The back button belongs to the
    // frame, so it is reached through the parent.
    const auto* frame = qobject_cast<PushedPage*>(page->parentWidget());
    ASSERT_NE(frame, nullptr);
    // A page that sets this property brings its own back control, so the frame's button is not
    // asked for. Escape is still tested for such a page.
    if (!page->property(PushedPage::kOwnBackControl).toBool()) {
      ASSERT_NE(frame->backButton(), nullptr);
      EXPECT_TRUE(frame->backButton()->isVisible());
    }
    // The key goes to the page and not to the frame, so it must find its way up from the page's
    // content.
    QTest::keyClick(page, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(app.inShell()) << "still on " << app.router->location().toStdString();
    EXPECT_EQ(app.router->location(), QStringLiteral("/dashboard"));
  }
}

TEST(RegisterRouter, ThePushedPagesBackButtonAltLeftAndTheMouseBackButtonGoBack) {
  Register app;
  app.view->resize(1200, 700);
  app.view->show();
  // Each gesture takes the page rather than the frame, since the keys and the mouse back button
  // must work from inside the content. Only the first one climbs to the frame, to click its
  // button.
  const std::vector<std::function<void(QWidget* page)>> gestures = {
      [](QWidget* page) {
        QTest::mouseClick(qobject_cast<PushedPage*>(page->parentWidget())->backButton(), Qt::LeftButton);
      },
      [](QWidget* page) { QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier); },
      [](QWidget* page) { QTest::mouseClick(page, Qt::BackButton, {}, QPoint(40, 200)); },
  };
  for (const auto& goBack : gestures) {
    app.router->push(QStringLiteral("/gst-filing"));
    settle();
    // Proves that the page is open before the gesture. Without it a push that did nothing would
    // leave the register on the dashboard, and the check after the gesture would pass for no
    // reason.
    ASSERT_EQ(app.router->location(), QStringLiteral("/gst-filing"));
    // The page is looked up anew in each round, because every push is followed by a return that
    // takes the earlier page off the stack.
    goBack(app.view->currentPage());
    settle();
    EXPECT_EQ(app.router->location(), QStringLiteral("/dashboard"));
  }
}

TEST(RegisterRouter, HiddenCustomerModuleSendsCustomersToTheDashboard) {
  Register app({}, R"({"customer_module_enabled": false})");
  // The stored value does not have to be there as soon as the container is built, so the test
  // waits for it. Navigating earlier could meet the module while it still counts as visible.
  ASSERT_TRUE(QTest::qWaitFor([&app] { return !app.container.read(customerModuleVisibleProvider); }));
  app.router->go("/customers");
  EXPECT_EQ(app.router->location(), "/dashboard");
  EXPECT_EQ(app.title(), "Dashboard");
}

// Unlike a lost right, a hidden module does not move the open page: Customers stays on show after
// the setting is off. The rule is applied when "/customers" is asked for again, and then it leads
// to the dashboard.
TEST(RegisterRouter, CustomerModuleChangeTakesEffectAtTheNextNavigation) {
  Register app;
  app.router->go("/customers");
  // The change is run to its end before anything is checked, so the next line reads the new value.
  runTaskToCompletion(app.container.notifier(customerModuleEnabledProvider)->setEnabled(false));
  EXPECT_FALSE(app.container.read(customerModuleVisibleProvider));
  EXPECT_EQ(app.title(), "Customers");
  app.router->push("/notifications");
  app.router->go("/customers");
  EXPECT_EQ(app.title(), "Dashboard");
}

// The router reacts to the right itself, with no navigation from the test. It keeps the refused
// path in "from", and uses it to return to "/reports" when the right comes back.
TEST(RegisterRouter, LosingTheManageRightMovesTheShownOwnerScreenToRestricted) {
  Register app;
  app.router->go("/reports");
  app.setCanManage(false);
  EXPECT_EQ(app.router->location(), "/restricted?from=%2Freports");
  EXPECT_EQ(app.arguments(), "from=/reports");

  app.setCanManage(true);  // the refusal leads back to the page it refused
  EXPECT_EQ(app.router->location(), "/reports");
  // The second round starts from a full-screen page. After the refusal that page must be gone from
  // the stack, as the restricted screen belongs to the shell.
  app.router->go("/stock");
  app.setCanManage(false);
  EXPECT_EQ(app.title(), "Restricted");
  EXPECT_TRUE(app.inShell());
}

// The open page is allowed, so losing the right changes nothing that can be seen at once. The
// owner's page below must still not reappear when the page above it is popped.
TEST(RegisterRouter, OwnerScreenLeftBelowAnOpenPageIsRefusedToo) {
  Register app;
  app.router->go("/items");
  app.router->push("/notifications");
  app.setCanManage(false);
  EXPECT_EQ(app.title(), "Notifications");  // a cashier may stay here
  EXPECT_TRUE(app.router->pop());
  EXPECT_EQ(app.router->location(), "/restricted?from=%2Fitems");
  EXPECT_EQ(app.title(), "Restricted");
}

TEST(RegisterRouter, IsBuiltAnewWhenWatchedAgain) {
  Register app;
  app.router->go("/reports");
  // A weak pointer watches the router without keeping it alive, so expired() below shows that
  // nothing holds it any longer.
  std::weak_ptr<Router> first = app.router;
  // The view is released first, then the test's own pointer, and the subscription last. Any owner
  // left over would keep the first router alive and fail the expired() check.
  app.view.reset();
  app.router.reset();
  app.keep.cancel();
  settle();
  EXPECT_FALSE(app.container.exists(goRouterProvider));
  EXPECT_TRUE(first.expired());

  app.keep = app.container.listen(goRouterProvider, [](const std::shared_ptr<Router>&) {});
  // No view is built for the second router; its location alone tells that it starts afresh at
  // "/dashboard" instead of the old "/reports".
  std::shared_ptr<Router> second = app.container.read(goRouterProvider);
  EXPECT_EQ(second->location(), "/dashboard");
  second->go("/items");
  app.setCanManage(false);  // the new router listens to the right
  EXPECT_EQ(second->location(), "/restricted?from=%2Fitems");
}

// Writes each navigation event to a log shared by all observers, marked with the number of its
// stack. The log is held by reference, so it must outlive the router that owns the observers.
class StackObserver : public RouteObserver {
 public:
  StackObserver(int stack, QStringList& log) : stack_(stack), log_(log) {}
  void didPush(const RouteInfo& route, const std::optional<RouteInfo>&) override { record("push", route); }
  void didReplace(const RouteInfo& route, const RouteInfo&) override { record("replace", route); }
  // Logs the page that is uncovered, not the one that leaves, so the entry tells where the stack
  // stands after the pop.
  void didPop(const RouteInfo&, const RouteInfo& previous) override { record("pop to", previous); }

 private:
  void record(const char* what, const RouteInfo& route) {
    // The two strings go into one arg() call, which fills both places at once. In separate calls,
    // a "%1" inside the first would be taken for a placeholder by the next.
    log_.append(QStringLiteral("%1 %2 %3").arg(stack_).arg(QLatin1String(what), route.name));
  }
  int stack_;
  QStringList& log_;
};

TEST(RegisterRouter, EachStackGetsAFreshObserverList) {
  // The log and the counter are declared before app and so destroyed after it, as the observers
  // and the factory below refer to them.
  QStringList log;
  int lists = 0;
  // The override is a factory, and each call numbers its list with the counter. Handing one list
  // to both stacks would leave the count at 1.
  Register app({routeObserversProvider.overrideWithValue([&log, &lists] {
    return RouteObserverList{std::make_shared<StackObserver>(++lists, log)};
  })});
  EXPECT_EQ(lists, 2);
  // The query does not reach the observers: the entry reads "/reports". The page that holds the
  // shell has an empty name, which is why "2 push " and "2 pop to " end in a space.
  app.router->go("/reports?x=1");
  app.router->push("/suppliers/7");
  app.router->pop();
  // The shell's list is made first: 1 is the shell's, 2 the root stack's.
  EXPECT_EQ(log, (QStringList{"2 push ", "1 push /dashboard", "1 replace /reports", "2 push /suppliers/7",
                              "2 pop to "}));
}

TEST(RegisterRouter, OwnersScreensAndWhatLiesBelowThemAreRefusedToACashier) {
  Register app;
  app.setCanManage(false);
  // Covers the owner's paths and what lies below them: "/stock/", "/settings/backup" and
  // "/suppliers/7/bills" are refused too. The expected location is built from the path exactly as
  // typed, trailing slash included.
  for (const char* path : {"/items", "/reports", "/settings", "/staff", "/attendance", "/shop-profile",
                           "/payment-settings", "/team-management", "/purchase-orders", "/suppliers", "/stock",
                           "/table-management", "/waiter-devices", "/expenses", "/returns", "/gst-filing",
                           "/suppliers/7", "/stock/", "/settings/backup", "/suppliers/7/bills"}) {
    app.router->go(path);
    EXPECT_EQ(app.router->location(), restrictedLocation(path)) << path;
  }
  // Paths that are not redirected for a cashier. "/stocks" and "/items-old" only begin like an
  // owner's path, so the rule has to compare whole segments and not prefixes, and "/Items" shows
  // that case counts. The empty path and "/" stay as they are.
  for (const char* path : {"/dashboard", "/billing", "/tables", "/quotations", "/customers", "/restricted",
                           "/support", "/notifications", "/shifts", "/kitchen", "/printer-settings", "/stocks",
                           "/items-old", "/Items", "", "/"}) {
    app.router->go(path);
    EXPECT_EQ(app.router->location(), path) << path;
  }
}

// Here location is a QString because it holds the result of a location builder, while the expected
// texts are literals.
struct TypedCase {
  QString location;
  const char* text;
  const char* title;
  const char* arguments;
};

TEST(RegisterRouter, TypedLocationsOpenTheirScreenWithTheirArguments) {
  Register app;
  // Each builder is taken through a full round trip. Special characters must be encoded: a bare
  // "&" in "low & out" would end the filter value early, and "?" becomes "%3F" and comes back in
  // "from=/a b?c". A decoded filter that is not known falls back to "all".
  const TypedCase cases[] = {
      {dashboardLocation(), "/dashboard", "Dashboard", ""},
      {billingLocation(12), "/billing?quotation=12", "Billing", "quotation=12"},
      {billingLocation(), "/billing", "Billing", "quotation=none"},
      {createEstimateLocation(true), "/quotations/create?fromCart=1", "New estimate", "fromCart=true"},
      {createEstimateLocation(false), "/quotations/create", "New estimate", "fromCart=false"},
      {settingsLocation(), "/settings", "Settings", "category=business"},
      {settingsLocation(SettingsCategory::business), "/settings?category=business", "Settings", "category=business"},
      {settingsLocation(SettingsCategory::billing), "/settings?category=billing", "Settings", "category=billing"},
      {settingsLocation(SettingsCategory::receipts), "/settings?category=receipts", "Settings", "category=receipts"},
      {settingsLocation(SettingsCategory::restaurant), "/settings?category=restaurant", "Settings",
       "category=restaurant"},
      {settingsLocation(SettingsCategory::staff), "/settings?category=staff", "Settings", "category=staff"},
      {settingsLocation(SettingsCategory::backup), "/settings?category=backup", "Settings", "category=backup"},
      {restrictedLocation("/a b?c"), "/restricted?from=%2Fa%20b%3Fc", "Restricted", "from=/a b?c"},
      {stockLocation("low & out"), "/stock?filter=low%20%26%20out", "Stock", "filter=all"},
      {stockLocation(), "/stock", "Stock", "filter=all"},
      {supplierLocation(7), "/suppliers/7", "Supplier", "id=7"},
      {supplierLocation(-3), "/suppliers/-3", "Supplier", "id=-3"},
      {notificationsLocation(), "/notifications", "Notifications", ""},
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(c.location, c.text);
    // Navigates with the built string and not with the expected text, so the router is tested on
    // what callers really pass.
    app.router->go(c.location);
    EXPECT_EQ(app.router->location(), c.text);
    EXPECT_EQ(app.title(), c.title) << c.text;
    EXPECT_EQ(app.arguments(), c.arguments) << c.text;
  }
}

// Here the right follows from the signed-in staff member and is not set by hand. Staff login is
// turned on first, because while it is off everyone may manage.
TEST(RegisterRouter, ASignedInCashierAtAnOwnersScreenLandsOnTheRestrictedScreen) {
  Register app;
  runTaskToCompletion(app.container.notifier(staffLoginEnabledProvider)->set(true));
  signInStaff(app.container, StaffUser{.id = 2, .name = QStringLiteral("Ravi"), .role = QStringLiteral("cashier")});
  app.router->go("/items");
  EXPECT_EQ(app.router->location(), QStringLiteral("/restricted?from=%2Fitems"));
  auto* restricted = qobject_cast<RestrictedScreen*>(app.view->currentPage());
  ASSERT_TRUE(restricted);
  // "/items" has a name of its own in the title, while "/suppliers/7" below gets the general
  // wording.
  EXPECT_EQ(restricted->titleText(), QStringLiteral("Inventory needs an Owner or Admin"));
  EXPECT_EQ(restricted->hintText(), QStringLiteral("You are signed in as Ravi (Cashier). Lock the register and sign in "
                                                   "with an admin PIN to open it."));
  app.router->go("/suppliers/7");
  // Fetched again after the navigation, because the earlier pointer may belong to a page that has
  // been replaced.
  restricted = qobject_cast<RestrictedScreen*>(app.view->currentPage());
  ASSERT_TRUE(restricted);
  EXPECT_EQ(restricted->titleText(), QStringLiteral("This screen needs an Owner or Admin"));
  // Locking signs the cashier out and leaves for "/billing", a page that needs no right to manage,
  // instead of going back to the refused one.
  QTest::mouseClick(restricted->lockButton(), Qt::LeftButton);
  EXPECT_FALSE(app.container.read(currentStaffProvider));
  EXPECT_EQ(app.router->location(), QStringLiteral("/billing"));
}

TEST(StaffAccess, EveryoneMayManageWhileStaffLoginIsOff) {
  // A bare container without the folder's overrides, so the answer comes from the providers' own
  // defaults.
  ProviderContainer container;
  EXPECT_TRUE(container.read(canManageProvider));
}

}  // namespace
}  // namespace morvado
