/*
 * Drives the currency and business type settings as a user would and checks the outcome in the
 * providers, the widgets, the database or the preferences file. Each test builds its own fixture,
 * shows one section, acts on it and polls with ASSERT_EVENTUALLY, since loading and saving may
 * finish after the click. The currency tests wait for the preferences to load before they touch a
 * control.
 */
#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/currency.h"
#include "features/inventory/data/business_type.h"
#include "features/inventory/presentation/business_type_section.h"
#include "features/settings/presentation/currency_section.h"
#include "core/widgets/settings_tiles.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;

TEST(CurrencySettings, TheTotalOnlySwitchStoresItsHolderAndSaysWhatItDoes) {
  SettingsScreenFixture fixture;
  auto* section = fixture.show(new CurrencySection(fixture.container));
  auto* totalOnly = section->findChild<SwitchTile*>();
  ASSERT_TRUE(totalOnly);
  ASSERT_EVENTUALLY(fixture.container.read(preferencesProvider)->loaded());
  // The off wording is kept before the click, so the last check proves the text changed without
  // fixing either wording here.
  const QString offText = totalOnly->subtitle();

  totalOnly->toggle()->click();

  ASSERT_EVENTUALLY(fixture.container.read(currencySymbolTotalOnlyProvider));
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value(kCurrencySymbolTotalOnlyKey, false) == true);
  EXPECT_TRUE(totalOnly->isChecked());
  EXPECT_NE(totalOnly->subtitle(), offText);
}

TEST(CurrencySettings, AChosenSymbolOffersTheSystemDefaultUntilItIsUsed) {
  SettingsScreenFixture fixture;
  auto* section = fixture.show(new CurrencySection(fixture.container));
  ASSERT_EVENTUALLY(fixture.container.read(preferencesProvider)->loaded());
  ASSERT_EVENTUALLY(fixture.container.read(currencyUsesSystemDefaultProvider));
  EXPECT_FALSE(section->systemDefaultButton()->isVisible());

  QComboBox* box = section->currencyBox();
  // Takes an index other than the current one: 0 gives 1 and any other gives 0, so the box must
  // list at least two currencies.
  const int other = box->currentIndex() == 0 ? 1 : 0;
  const QString chosen = box->itemData(other).toString();
  box->setCurrentIndex(other);
  // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it by
  // hand.
  emit box->activated(other);

  ASSERT_EVENTUALLY_EQ(fixture.container.read(currencyProvider), chosen);
  ASSERT_EVENTUALLY(section->systemDefaultButton()->isVisible());
  section->systemDefaultButton()->click();
  ASSERT_EVENTUALLY(fixture.container.read(currencyUsesSystemDefaultProvider));
  EXPECT_FALSE(section->systemDefaultButton()->isVisible());
}

TEST(BusinessTypeSettings, WithACatalogueNoKindIsSavedAndNothingIsSeeded) {
  SettingsScreenFixture fixture;
  const std::shared_ptr<AppDatabase> database = fixture.container.read(appDatabaseProvider);
  // One category is enough for the change to bakery to be refused, so it must be in place before
  // changeType runs.
  runTaskToCompletion(database->customStatement(QStringLiteral("INSERT INTO categories (name) VALUES ('Own')")));
  auto* section = fixture.show(new BusinessTypeSection(fixture.container));

  runTaskToCompletion(BusinessTypeSection::changeType(QPointer(section), &fixture.container, BusinessType::bakery));

  ASSERT_EVENTUALLY(fixture.snackBarText().startsWith(QStringLiteral("Clear all categories and items first")));
  EXPECT_FALSE(preferencesFileJson(fixture.folder).contains(BusinessTypeService::kKey));
  const std::vector<QueryRow> categories =
      runTaskToCompletion(database->customSelect(QStringLiteral("SELECT name FROM categories")).get());
  EXPECT_EQ(categories.size(), 1u);
}

}  // namespace
}  // namespace morvado
