/*
 * Tests the settings hub in three layers: the search function on its own, the route that picks the
 * opening category, and the screen's reaction to typing, route changes and resizing. Route tests
 * build the screen through the route table, while the others construct it directly with an
 * optional category. In both cases the fixture's host widget becomes its parent and gives it a
 * wide size at first. Sections are compared as ordered lists, so changing their order in the
 * catalog breaks these tests too.
 */
#include "core/l10n/app_language.h"
#include "core/router/route_table.h"
#include "features/settings/presentation/receipt_output_section.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/settings/presentation/settings_screen.h"
#include "settings/settings_screen_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::SettingsScreenFixture;

// `sections` lists the expected hits in the order they are shown; an empty list means that the
// query finds nothing.
struct SearchCase {
  const char* query;
  AppLanguage language;
  QStringList sections;
};

TEST(SettingsSearch, FindsExactlyTheSectionsATermBelongsTo) {
  const SearchCase cases[] = {
      // Branding by its keywords, operations by its keywords and its sub-text.
      {"gst", AppLanguage::en, {"sec_branding", "sec_operations"}},
      {"GST", AppLanguage::en, {"sec_branding", "sec_operations"}},
      // The category title "Receipts & printer" carries all three of its sections.
      {"printer", AppLanguage::en, {"sec_printer", "sec_receipt_output", "sec_receipt_layout"}},
      {"f12", AppLanguage::en, {"sec_billing_prefs"}},
      {"  f12 ", AppLanguage::en, {"sec_billing_prefs"}},
      // Keywords stay English in every language.
      {"rupee", AppLanguage::hi, {"sec_currency"}},
      {"   ", AppLanguage::en, {}},
      {"no such setting", AppLanguage::en, {}},
  };
  // The cases show that letter case and outer spaces do not matter: "GST" finds what "gst" finds,
  // and "  f12 " what "f12" finds. A query of spaces alone finds nothing instead of everything.
  for (const SearchCase& c : cases) {
    QStringList found;
    for (const SettingsSearchHit& hit : searchSettings(QString::fromUtf8(c.query), c.language)) found.push_back(hit.section);
    EXPECT_EQ(found, c.sections) << '"' << c.query << '"';
  }
}

// The hub as the route table builds it for a location.
SettingsScreen* openRoute(SettingsScreenFixture& fixture, const QString& location) {
  RouteTable routes;
  addSettingsRoutes(routes, fixture.container);
  const std::optional<RouteLocation> parsed = RouteLocation::parse(location);
  EXPECT_TRUE(parsed);
  for (const Route& route : routes.shellRoutes()) {
    if (route.path != parsed->path) continue;
    // The builder hands over ownership. It is released here because `show` gives the screen to the
    // host widget, which deletes it with the fixture.
    std::unique_ptr<QWidget> page = route.builder(RouteState{.location = *parsed, .pattern = route.path});
    return fixture.show(qobject_cast<SettingsScreen*>(page.release()));
  }
  ADD_FAILURE() << "no route for " << location.toStdString();
  return nullptr;
}

// A category name that is not recognised opens the hub on 0, just as a route without one does. The
// sections shown must also be those the catalog lists for that number, so the selection and the
// content cannot drift apart.
TEST(SettingsHub, TheRouteChoosesTheCategoryItOpensOn) {
  const std::pair<const char*, int> cases[] = {
      {"/settings?category=receipts", 2}, {"/settings?category=backup", 6}, {"/settings?category=restaurant", 3},
      {"/settings", 0},                   {"/settings?category=Staff", 0},  {"/settings?category=tax", 0},
  };
  for (const auto& [location, category] : cases) {
    SettingsScreenFixture fixture;
    SettingsScreen* hub = openRoute(fixture, QString::fromLatin1(location));
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->selectedCategory(), category) << location;
    EXPECT_EQ(hub->sectionsShown(), settingsCategoryNumbered(category)->sections) << location;
  }
}

// Uses the location the app builds from the enum value, so building the address and reading it
// back have to agree.
TEST(SettingsHub, ReceiptsRouteOpensItsSectionsWithTheirControls) {
  SettingsScreenFixture fixture;
  SettingsScreen* hub = openRoute(fixture, settingsLocation(SettingsCategory::receipts));
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->sectionsShown(), (QStringList{"sec_printer", "sec_receipt_output", "sec_receipt_layout"}));
  EXPECT_TRUE(hub->findChild<ReceiptOutputSection*>());
}

TEST(SettingsHub, TypingSearchesAndChoosingAResultOpensItsCategoryWithTheSearchCleared) {
  SettingsScreenFixture fixture;
  auto* hub = fixture.show(new SettingsScreen(fixture.container, std::nullopt));
  // The navigation checks below assume the wide layout, which the fixture's 1200 by 800 host
  // provides.
  ASSERT_TRUE(hub->isWide());
  hub->searchField()->setText(QStringLiteral("printer"));
  EXPECT_EQ(hub->searchResults(), (QStringList{"sec_printer", "sec_receipt_output", "sec_receipt_layout"}));
  EXPECT_FALSE(hub->showsCategoryNavigation());

  // Index 1 is the second of the three hits, sec_receipt_output, which belongs to category 2.
  // Choosing it has to clear the field, or the results would go on covering the category.
  hub->chooseSearchResult(1);
  EXPECT_EQ(hub->selectedCategory(), 2);
  EXPECT_TRUE(hub->searchField()->text().isEmpty());
  EXPECT_TRUE(hub->searchResults().isEmpty());
  EXPECT_TRUE(hub->showsCategoryNavigation());

  // Spaces alone do not count as a search, so the navigation stays visible.
  hub->searchField()->setText(QStringLiteral("   "));
  EXPECT_TRUE(hub->showsCategoryNavigation());
}

// Compares each route value with the previous route value, not with the category on screen. Opened
// with 2 and moved by hand to 4, the hub ignores another 2, follows the new 1, and stays on 1 when
// the route names none. Without this, a repeated route would undo the owner's choice.
TEST(SettingsHub, ANewRouteValueMovesTheCategoryAndTheSameOneAgainDoesNot) {
  SettingsScreenFixture fixture;
  auto* hub = fixture.show(new SettingsScreen(fixture.container, 2));
  hub->selectCategory(4);
  hub->setRouteCategory(2);
  EXPECT_EQ(hub->selectedCategory(), 4);
  hub->setRouteCategory(1);
  EXPECT_EQ(hub->selectedCategory(), 1);
  hub->setRouteCategory(std::nullopt);
  EXPECT_EQ(hub->selectedCategory(), 1);
}

TEST(SettingsHub, ACompactWindowLeavesTheTourOutOfAbout) {
  SettingsScreenFixture fixture;
  auto* hub = fixture.show(new SettingsScreen(fixture.container, kAboutCategory));
  EXPECT_EQ(hub->sectionsShown(), (QStringList{"sec_tour", "sec_updates"}));
  // The fixture sizes the screen only once, in `show`, so the host and the hub both have to be
  // resized here.
  fixture.host.resize(600, 800);
  hub->resize(600, 800);
  ASSERT_EVENTUALLY(!hub->isWide());
  EXPECT_EQ(hub->sectionsShown(), QStringList{"sec_updates"});
  // The search still offers the tour.
  hub->searchField()->setText(QStringLiteral("tour"));
  EXPECT_EQ(hub->searchResults(), QStringList{"sec_tour"});
}

}  // namespace
}  // namespace morvado
