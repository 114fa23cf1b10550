/*
 * Checks the choice of business type from the list to storage. Search text goes through a filter,
 * the filtered choices are grouped under headings, and the picker screen shows the result and
 * reports a clicked tile through a callback. The service then keeps the chosen type by name in the
 * preferences file, where a later instance reads it back.
 */
#include "features/inventory/data/business_type_choices.h"
#include "features/inventory/presentation/business_type_picker_screen.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/business_type.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;

QStringList labelsOf(const std::vector<BusinessTypeChoice>& choices) {
  QStringList labels;
  for (const auto& choice : choices) labels << choice.label;
  return labels;
}

QStringList groupNamesOf(const std::vector<BusinessTypeChoice>& choices) {
  QStringList names;
  for (const auto& [name, members] : groupBusinessTypes(choices)) names << name;
  return names;
}

TEST(BusinessTypePicker, BlankQueryShowsSeventeenKindsInSixGroups) {
  // A query of nothing but spaces counts as no query, so the whole list comes back.
  const auto all = filterBusinessTypes("   ");
  ASSERT_EQ(all.size(), 17u);
  EXPECT_EQ(groupNamesOf(all), (QStringList{"Food & dining", "Retail shops", "Fashion & jewellery",
                                            "Hardware & showrooms", "Health", "Services"}));
  const auto groups = groupBusinessTypes(all);
  // Groups keep the order of the names above: index 1 is "Retail shops" with seven kinds, index 2
  // "Fashion & jewellery" with two.
  EXPECT_EQ(labelsOf(groups[1].second),
            (QStringList{"Crackers / Fireworks", "Retail / Grocery", "Vegetable shop", "Non-veg / Meat shop",
                         "Stationery", "Fancy / Gift store", "Flower shop"}));
  EXPECT_EQ(labelsOf(groups[2].second), (QStringList{"Textile / Cloth", "Jewellery"}));
}

struct QueryCase {
  const char* query;
  QStringList labels;
};

class BusinessTypeSearch : public ::testing::TestWithParam<QueryCase> {};

// "retail" returns all seven kinds of "Retail shops" because the group name matches, though only
// one label contains the word. "kg" is in neither the label nor the group of "Vegetable shop", so
// it matches by description. " SERVICE " shows that outer spaces and case are ignored.
TEST_P(BusinessTypeSearch, MatchesLabelDescriptionOrGroupIgnoringCase) {
  EXPECT_EQ(labelsOf(filterBusinessTypes(GetParam().query)), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, BusinessTypeSearch,
    ::testing::Values(QueryCase{"textile", {"Textile / Cloth"}},
                      QueryCase{"retail",
                                {"Crackers / Fireworks", "Retail / Grocery", "Vegetable shop", "Non-veg / Meat shop",
                                 "Stationery", "Fancy / Gift store", "Flower shop"}},
                      QueryCase{"kg", {"Vegetable shop"}}, QueryCase{" SERVICE ", {"Service business"}},
                      QueryCase{"storefront", {}}, QueryCase{"zzz", {}}));

TEST(BusinessTypePicker, ScreenFiltersAsYouTypeAndOffersItsOptionalButtons) {
  std::vector<BusinessType> chosen;
  // The three callbacks are choosing, going back and joining as a waiter. An empty one leaves its
  // button out, as the two screens here show from opposite sides.
  BusinessTypePickerScreen withWaiter({[&](BusinessType type) { chosen.push_back(type); }, {}, [] {}});
  EXPECT_EQ(withWaiter.tiles().size(), 17);
  EXPECT_EQ(withWaiter.groupHeadings().size(), 6);
  EXPECT_FALSE(withWaiter.findChild<QToolButton*>("backButton"));
  QTest::keyClicks(withWaiter.searchField(), "textile");
  // Headings follow the filter too: a group without a matching kind disappears along with its
  // tiles.
  EXPECT_EQ(withWaiter.groupHeadings(), QStringList{"Fashion & jewellery"});
  ASSERT_EQ(withWaiter.tiles().size(), 1);
  QTest::mouseClick(withWaiter.tiles().first(), Qt::LeftButton);
  EXPECT_EQ(chosen, std::vector<BusinessType>{BusinessType::textile});
  withWaiter.searchField()->setText("zzz");
  EXPECT_TRUE(withWaiter.showsNoMatch());
  EXPECT_TRUE(withWaiter.joinAsWaiterButton());

  BusinessTypePickerScreen fromSettings({[](BusinessType) {}, [] {}, {}});
  EXPECT_TRUE(fromSettings.findChild<QToolButton*>("backButton"));
  EXPECT_FALSE(fromSettings.joinAsWaiterButton());
}

TEST(BusinessTypeService, StoresTheKindByNameAndReadsOnlyExactNames) {
  TempAppFolder folder;
  auto preferences = std::make_shared<Preferences>(folder.preferencesFile());
  BusinessTypeService service(preferences);
  EXPECT_EQ(runTaskToCompletion(service.get()), std::nullopt);
  runTaskToCompletion(service.set(BusinessType::nonVeg));
  EXPECT_EQ(preferences->getString(BusinessTypeService::kKey), "nonVeg");

  // A second Preferences object on the same file proves that the value reached the disk and not
  // just the first object's memory.
  BusinessTypeService reopened(std::make_shared<Preferences>(folder.preferencesFile()));
  EXPECT_EQ(runTaskToCompletion(reopened.get()), BusinessType::nonVeg);

  // Reading is stricter than searching: "NonVeg" differs only in case and "bakery " only by a
  // trailing space, yet both read as nothing stored.
  for (const char* stored : {"NonVeg", "", "bakery "}) {
    auto other = std::make_shared<Preferences>(folder.preferencesFile());
    runTaskToCompletion(other->setString(BusinessTypeService::kKey, stored));
    EXPECT_EQ(runTaskToCompletion(BusinessTypeService(other).get()), std::nullopt) << stored;
  }
}

}  // namespace
}  // namespace morvado
