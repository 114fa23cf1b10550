/*
 * Checks the restaurant settings: tables, KOT options and the use of this device as a waiter
 * phone. Tests write the preferences file, show a section, wait until the stored state has loaded,
 * then compare widgets, providers and file, mostly after clicks. WaiterMode::active() is reached
 * without the fixture's container and outlives it, so its suite resets it after the test. The last
 * test also checks order: the server has to stop before the mode is announced.
 */
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/presentation/kitchen_printer_card.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/waiter/presentation/kot_section.h"
#include "core/widgets/settings_tiles.h"
#include "features/kitchen/presentation/table_management_section.h"
#include "features/waiter/data/waiter_mode.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

TEST(TableManagementSettings, SwitchingTablesOffStoresItAndClearsTheBillingTable) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"table_management_enabled": true, "table_auto_status": true,
                                           "billing_selected_table_id": "t2"})");
  auto* section = fixture.show(new TableManagementSection(fixture.container));
  // The stored table must be loaded first; otherwise the wait for an empty selection below could
  // pass before anything was cleared.
  ASSERT_EVENTUALLY(fixture.container.read(selectedBillingTableIdProvider) == QStringLiteral("t2"));
  ASSERT_EVENTUALLY(section->tablesSwitch()->isChecked());
  EXPECT_TRUE(section->manageTables()->isVisible());

  section->tablesSwitch()->toggle()->click();

  ASSERT_EVENTUALLY(!fixture.container.read(selectedBillingTableIdProvider).has_value());
  ASSERT_EVENTUALLY(!preferencesFileJson(fixture.folder).contains("billing_selected_table_id"));
  const nlohmann::json stored = preferencesFileJson(fixture.folder);
  // Each default is the opposite of the expected value, so a missing key fails the check.
  EXPECT_EQ(stored.value("table_management_enabled", true), false);
  EXPECT_EQ(stored.value("table_auto_status", false), true) << "the automatic status keeps its stored value";
  EXPECT_FALSE(section->autoStatus()->isVisible());
  EXPECT_FALSE(section->manageTables()->isVisible());
}

TEST(KotSettings, KotOffHidesItsOptionsAndTheKitchenPrinterAndOnShowsTheEarlierChoices) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"kot_enabled": true, "kot_print_on_checkout": true})");
  auto* section = fixture.show(new KotSection(fixture.container));
  ASSERT_EVENTUALLY(section->showsKotOptions());
  EXPECT_TRUE(section->kitchenPrinter()->isVisible());

  section->kotSwitch()->toggle()->click();
  ASSERT_EVENTUALLY(!section->showsKotOptions());
  EXPECT_FALSE(section->kitchenPrinter()->isVisible());
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("kot_enabled", true) == false);

  // Only the KOT switch is clicked, so the checkout choice stored at the start must still read as
  // true.
  section->kotSwitch()->toggle()->click();
  ASSERT_EVENTUALLY(section->showsKotOptions());
  EXPECT_TRUE(fixture.container.read(kotPrintOnCheckoutProvider));
}

// The stored text is a whole preferences file. A "yes" in place of a boolean counts as off, so it
// gives the same subtitle as false.
struct WaiterCase {
  const char* stored;
  const char* subtitle;
};

TEST(KotSettings, WaiterPhonesLineFollowsTheWaiterServerSwitch) {
  const WaiterCase cases[] = {
      {R"({"waiter_server_enabled": true})", "On · 0 phone(s) paired"},
      {R"({"waiter_server_enabled": false})", "Let waiters take table orders on their phones; KOT prints here."},
      {R"({"waiter_server_enabled": "yes"})", "Let waiters take table orders on their phones; KOT prints here."},
  };
  for (const WaiterCase& c : cases) {
    SCOPED_TRACE(c.stored);
    SettingsScreenFixture fixture;
    writePreferencesFile(fixture.folder, c.stored);
    auto* section = fixture.show(new KotSection(fixture.container));
    ASSERT_EVENTUALLY(fixture.container.read(preferencesProvider)->loaded());
    ASSERT_EVENTUALLY_EQ(section->waiterPhones()->subtitle(), QString::fromUtf8(c.subtitle));
  }
}

class WaiterPhoneSwitch : public ::testing::Test {
 protected:
  void TearDown() override { WaiterMode::active().set(false); }
};

TEST_F(WaiterPhoneSwitch, CancelChangesNothingAndSwitchStopsTheServerBeforeStoringTheMode) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"waiter_server_enabled": true})");
  auto* section = fixture.show(new KotSection(fixture.container));
  ASSERT_EVENTUALLY(fixture.container.read(waiterServerProvider).enabled);

  section->useAsWaiterPhone()->click();
  ASSERT_EVENTUALLY(fixture.dialog("waiterPhoneDialog"));
  SettingsScreenFixture::press(fixture.dialog("waiterPhoneDialog"), "Cancel");
  ASSERT_EVENTUALLY(!fixture.dialog("waiterPhoneDialog"));
  // Gives a mode change wrongly started by Cancel time to show before the two checks.
  QCoreApplication::processEvents();
  EXPECT_FALSE(preferencesFileJson(fixture.folder).contains("waiter_mode"));
  EXPECT_FALSE(WaiterMode::active().state());

  bool stoppedWhenStored = false;
  // The server's state is taken at the moment the mode turns on; reading it afterwards could not
  // tell which came first. The subscription is declared after the variables its listener refers
  // to, so it is destroyed before them.
  const Subscription heard = WaiterMode::active().addListener([&](bool on) {
    if (on) stoppedWhenStored = !fixture.container.read(waiterServerProvider).running;
  });
  section->useAsWaiterPhone()->click();
  ASSERT_EVENTUALLY(fixture.dialog("waiterPhoneDialog"));
  SettingsScreenFixture::press(fixture.dialog("waiterPhoneDialog"), "Switch");
  ASSERT_EVENTUALLY(WaiterMode::active().state());
  EXPECT_TRUE(stoppedWhenStored);
  // The switch leaves two separate settings: waiter_mode is now true in the file, and the server's
  // enabled flag stays true although the server was not running when the mode came on.
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("waiter_mode", false), true);
  EXPECT_TRUE(fixture.container.read(waiterServerProvider).enabled) << "the stored server switch stays";
}

}  // namespace
}  // namespace morvado
