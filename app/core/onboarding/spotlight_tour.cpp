/*
 * Supplies the content of the guided tour and the place of its tooltip. The fixed list of module
 * guides is filtered by guidesForTour(), and buildSpotlightTourSteps() turns the result into an
 * ordered list: a welcome step, then one sidebar step per module, with extra steps for billing and
 * inventory. shownTitle() and shownBody() choose the text of a step, SpotlightTargets provides
 * shared widget keys, and TooltipPosition::compute() keeps the card beside its target.
 */
#include "core/onboarding/spotlight_tour.h"

namespace morvado {

QString appModuleName(AppModuleId id) {
  switch (id) {
    case AppModuleId::dashboard: return QStringLiteral("dashboard");
    case AppModuleId::billing: return QStringLiteral("billing");
    case AppModuleId::inventory: return QStringLiteral("inventory");
    case AppModuleId::reports: return QStringLiteral("reports");
    case AppModuleId::estimates: return QStringLiteral("estimates");
    case AppModuleId::customers: return QStringLiteral("customers");
    case AppModuleId::settings: return QStringLiteral("settings");
    case AppModuleId::support: return QStringLiteral("support");
  }
  return {};
}

// Built once and returned by reference. The order here is the order of the tour, and the dashboard
// must stay first because the welcome step uses the front entry.
const std::vector<AppModuleGuide>& appModuleGuides() {
  static const std::vector<AppModuleGuide> guides{
      {AppModuleId::dashboard, "/dashboard", "Dashboard", "Your business at a glance", "dashboard",
       {"See today's sales, bill count, and low-stock alerts."}},
      {AppModuleId::billing, "/billing", "Billing", "Fast checkout & receipts", "receipt_long",
       {"Search or tap items to add them to the cart."}},
      {AppModuleId::inventory, "/items", "Inventory", "Products, stock & categories", "inventory_2",
       {"Add items with price, tax, barcode, and images."}},
      {AppModuleId::reports, "/reports", "Reports", "Sales insights & exports", "bar_chart",
       {"View daily, weekly, and custom date-range sales."}},
      {AppModuleId::estimates, "/quotations", "Estimates", "Quotes before you bill", "description",
       {"Create estimates for customers before checkout."}},
      {AppModuleId::customers, "/customers", "Customers", "Contacts & loyalty", "people",
       {"Save customer name, phone, and visit history."}},
      {AppModuleId::settings, "/settings", "Settings", "Store setup & preferences", "settings",
       {"Set shop name, logo, currency, and receipt footer."}},
      {AppModuleId::support, "/support", "Support", "Help & contact", "support_agent",
       {"Find FAQs and troubleshooting tips."}},
  };
  return guides;
}

std::vector<AppModuleGuide> guidesForTour(bool customersVisible) {
  std::vector<AppModuleGuide> guides;
  for (const auto& guide : appModuleGuides()) {
    if (guide.id == AppModuleId::customers && !customersVisible) continue;
    guides.push_back(guide);
  }
  return guides;
}

namespace {

int navIndexOf(AppModuleId id, bool customersVisible) {
  const int index = static_cast<int>(id);
  // The enum's order has to match the sidebar's buttons. Hiding customers closes a gap, so modules
  // after it move up by one: an index of 6 becomes 5, while those before it keep theirs.
  return !customersVisible && id > AppModuleId::customers ? index - 1 : index;
}

}  // namespace

// Gives 12 steps with customers shown (8 modules and 4 extra steps) and 11 without.
std::vector<SpotlightTourStep> buildSpotlightTourSteps(bool customersVisible) {
  const std::vector<AppModuleGuide> guides = guidesForTour(customersVisible);
  std::vector<SpotlightTourStep> steps;
  if (guides.empty()) return steps;
  steps.push_back({guides.front(), "nav_dashboard", "/dashboard", navIndexOf(AppModuleId::dashboard, customersVisible),
                   std::nullopt, std::nullopt, true});
  // Starts at 1 because the front guide has already become the welcome step.
  for (size_t i = 1; i < guides.size(); ++i) {
    const AppModuleGuide& guide = guides[i];
    const int navIndex = navIndexOf(guide.id, customersVisible);
    steps.push_back({guide, "nav_" + appModuleName(guide.id), guide.route, navIndex, std::nullopt, std::nullopt, false});
    if (guide.id == AppModuleId::billing) {
      // The extra steps follow their module's sidebar step directly. Their fixed indexes, 1 here
      // and 2 for inventory, don't shift when customers is hidden.
      steps.push_back({guide, "billing_header", "/billing", 1, QStringLiteral("Billing workspace"),
                       QStringLiteral("This is your billing workspace. Pick items and switch between Grid, Quick, and "
                                      "Scan modes."),
                       false});
      steps.push_back({guide, "billing_checkout", "/billing", 1, QStringLiteral("Checkout action"),
                       QStringLiteral("Use this button to complete the bill and print quickly."), false});
    } else if (guide.id == AppModuleId::inventory) {
      steps.push_back({guide, "inventory_search", "/items", 2, QStringLiteral("Search products"),
                       QStringLiteral("Find products by name or SKU to edit stock and pricing faster."), false});
      steps.push_back({guide, "inventory_add", "/items", 2, QStringLiteral("Add product"),
                       QStringLiteral("Use Add Product to create new items with category, price, stock, and image."),
                       false});
    }
  }
  return steps;
}

QString SpotlightTourStep::shownTitle() const {
  // A step's own title wins over the welcome text, and the guide's title comes last; shownBody()
  // uses the same order.
  if (title) return *title;
  if (isWelcome) return QStringLiteral("Welcome to Morvado");
  return guide.title;
}

QString SpotlightTourStep::shownBody() const {
  if (body) return *body;
  if (isWelcome) return QStringLiteral("Follow the highlights on each sidebar button to learn what every module does.");
  // Joins the subtitle and the first bullet with a blank line between; value(0) gives an empty
  // text when there is no bullet.
  return guide.subtitle + QStringLiteral("\n\n") + guide.bullets.value(0);
}

// The function-local static gives one key for the whole process, so the widget that carries it and
// the tour that looks for it share the same object.
WidgetKey& SpotlightTargets::billingHeader() {
  static WidgetKey key;
  return key;
}
WidgetKey& SpotlightTargets::billingCheckoutButton() {
  static WidgetKey key;
  return key;
}
WidgetKey& SpotlightTargets::inventorySearchField() {
  static WidgetKey key;
  return key;
}
WidgetKey& SpotlightTargets::inventoryAddProductButton() {
  static WidgetKey key;
  return key;
}

QPoint TooltipPosition::compute(const QSize& window, const QRect& target) {
  // QRect's right()/bottom() are one short of the edge; work with the edges.
  const int targetRight = target.x() + target.width();
  const int targetBottom = target.y() + target.height();
  // First choice: right of the target with a gap of 14, tops aligned. A target at x 20 and 200
  // wide puts the card at 234.
  int left = targetRight + 14;
  int top = target.y();
  // Too close to the right edge, the card flips to the left side. With a card 300 wide and a
  // window of 1280, a target at x 1100 and 100 wide gives 1214, which overruns 1264, so left
  // becomes 786.
  if (left + kCardWidth > window.width() - 16) left = target.x() - 14 - kCardWidth;
  // Neither side has room, so the card goes below the target at the left margin.
  if (left < 16) {
    left = 16;
    top = targetBottom + 14;
  }
  if (top + kCardHeight > window.height() - 16) top = window.height() - kCardHeight - 16;
  // Comes after the bottom limit, so in a window too short for the card the top margin wins and
  // the card's lower end runs over.
  if (top < 16) top = 16;
  return {left, top};
}

}  // namespace morvado
