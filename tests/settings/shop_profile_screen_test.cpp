/*
 * Drives the shop profile screen through its widgets and checks the preferences file it leaves
 * behind. Each test writes or holds back the file, shows the screen, waits until it is ready,
 * edits or saves, and reads the JSON again. Between them they cover the payment method added for
 * India, a save asked for before the profile has loaded, values the screen cannot use, and the
 * line that judges the tax number. Waiting for readiness matters, because a save asked for earlier
 * must store nothing.
 */
#include "features/settings/data/gst_settings.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/presentation/shop_profile_screen.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::HeldPreferencesFile;
using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

// A missing key reads as an empty list, so a polling check can go on waiting instead of failing
// with an exception.
nlohmann::json storedMethods(const SettingsScreenFixture& fixture) {
  return preferencesFileJson(fixture.folder).value("payment_methods", nlohmann::json::array());
}

// Clears the old message first and waits until it is gone. Without that, a second save would find
// the first one's success message and appear finished at once.
void saveAndWait(SettingsScreenFixture& fixture, ShopProfileScreen* screen) {
  if (scaffoldMessengerKey()) scaffoldMessengerKey()->hideCurrent();
  ASSERT_EVENTUALLY(fixture.snackBarText().isEmpty());
  screen->saveButton()->click();
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Shop profile saved successfully!"));
}

// No country is stored, so the screen opens as India. Saving appends "UPI" only if no spelling of
// it is present: ["Cash", "Card"] gains it, while "upi" and "Upi" stay as written.
TEST(ShopProfileScreen, SavingForIndiaAddsUpiOnceAndLeavesAnyUpiSpellingAlone) {
  const std::pair<QByteArray, nlohmann::json> cases[] = {
      {R"({"payment_methods": ["Cash", "Card"]})", {"Cash", "Card", "UPI"}},
      {R"({"payment_methods": ["Cash", "upi"]})", {"Cash", "upi"}},
      {R"({"payment_methods": ["Upi"]})", {"Upi"}},
  };
  for (const auto& [stored, expected] : cases) {
    SettingsScreenFixture fixture;
    writePreferencesFile(fixture.folder, stored);
    auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
    ASSERT_EVENTUALLY(screen->isReady());
    ASSERT_EQ(screen->countryBox()->currentText(), "India");
    saveAndWait(fixture, screen);
    // The second save shows that the addition is not repeated; the list must still hold a single
    // UPI.
    saveAndWait(fixture, screen);
    // Polls, so the check does not depend on the list being written before the success message
    // appears. Comparing the dumped text also fixes the order of the methods.
    ASSERT_EVENTUALLY_EQ(storedMethods(fixture).dump(), nlohmann::json(expected).dump());
  }
}

// With UK stored, the UPI field is out of view and the saved list stays at Cash alone.
TEST(ShopProfileScreen, SavingForAnotherCountryLeavesThePaymentMethodsAlone) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"payment_methods": ["Cash"], "shop_country": "UK"})");
  auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
  ASSERT_EVENTUALLY(screen->isReady());
  EXPECT_EQ(screen->countryBox()->currentText(), "UK");
  EXPECT_TRUE(screen->upiField()->isHidden() || !screen->upiField()->isVisibleTo(screen));
  saveAndWait(fixture, screen);
  EXPECT_EQ(storedMethods(fixture).dump(), R"(["Cash"])");
}

// The file is held back so that the screen exists before there is a profile to show. The early
// click must leave nothing behind: after the release, the stored name and phone appear and survive
// the later save.
TEST(ShopProfileScreen, OpenedBeforeTheProfileIsReadItShowsAndSavesTheStoredOne) {
  SettingsScreenFixture fixture;
  HeldPreferencesFile held(fixture.folder);
  auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->isReady());
  // A save asked for now must not write the empty initial profile.
  screen->saveButton()->click();
  // Gives the early click a chance to take effect while the file is still held, so a wrong write
  // would come before the release.
  QCoreApplication::processEvents();

  held.release(R"({"shop_name": "Anand Sweets", "shop_phone": "98450 00000", "shop_receipt_col_tax": "GST",
                   "shop_logo_path": "/shop/logo.png", "quick_checkout_mode": "directUpi"})");
  ASSERT_EVENTUALLY(screen->isReady());
  EXPECT_EQ(screen->nameField()->text(), "Anand Sweets");
  EXPECT_EQ(screen->phoneField()->text(), "98450 00000");

  // The spaces around the address are there to show that saving trims them.
  screen->emailField()->setText(QStringLiteral("  anand@example.in "));
  saveAndWait(fixture, screen);
  const nlohmann::json stored = preferencesFileJson(fixture.folder);
  EXPECT_EQ(stored.value("shop_name", ""), "Anand Sweets");
  EXPECT_EQ(stored.value("shop_phone", ""), "98450 00000");
  EXPECT_EQ(stored.value("shop_email", ""), "anand@example.in");
  // What the hub keeps in the profile survives a save from here.
  EXPECT_EQ(stored.value("shop_receipt_col_tax", ""), "GST");
  EXPECT_EQ(stored.value("shop_logo_path", ""), "/shop/logo.png");
  EXPECT_EQ(stored.value("quick_checkout_mode", ""), "directUpi");
}

// Nepal is not in the list, so the box falls back to India. Saving stores what the box shows,
// which replaces the old country in the file.
TEST(ShopProfileScreen, ACountryOutsideTheListOpensAsIndia) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"shop_country": "Nepal"})");
  auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
  ASSERT_EVENTUALLY(screen->isReady());
  EXPECT_EQ(screen->countryBox()->currentText(), "India");
  saveAndWait(fixture, screen);
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("shop_country", ""), "India");
}

// The text "yes" is not accepted as a flag. The screen names the key, shows the default, and the
// save then replaces the text with a real true, while the readable shop name is kept.
TEST(ShopProfileScreen, AValueOfAnotherTypeIsNamedAndTheProfileStillSaves) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"shop_name": "Bakery", "shop_tax_enabled": "yes"})");
  auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
  ASSERT_EVENTUALLY(screen->isReady());
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(),
                       QStringLiteral("Some saved settings could not be read and show their defaults "
                                      "(shop_tax_enabled). Save Profile stores what you see."));
  saveAndWait(fixture, screen);
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("shop_name", ""), "Bakery");
  // The fallback is false, the opposite of the expected value, so the check passes only if true
  // was really stored.
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("shop_tax_enabled", false), true);
}

TEST(ShopProfileScreen, TheGstinLineFollowsTheTaxIdOnlyForIndiaWithGstInvoicing) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"gst_invoicing_enabled": true})");
  auto* screen = fixture.show(new ShopProfileScreen(fixture.container));
  ASSERT_EVENTUALLY(screen->isReady());
  // The screen being ready does not prove that the GST flag has loaded, and the tax number line
  // depends on it, so it is awaited separately.
  ASSERT_EVENTUALLY(fixture.container.read(gstInvoicingEnabledProvider));
  // Lower case is accepted, and the first two digits, 29, are reported as the state. The shorter
  // number below gets the warning instead.
  screen->taxIdField()->setText(QStringLiteral("29aagcb7383j1z4"));
  EXPECT_TRUE(screen->gstinLine().startsWith(QStringLiteral("✓ Valid GSTIN — state 29-"))) << screen->gstinLine().toStdString();
  screen->taxIdField()->setText(QStringLiteral("29ABCDE"));
  EXPECT_EQ(screen->gstinLine(), "This doesn't look like a valid 15-character GSTIN (GST filing needs it)");
  // The faulty number is still in the field, so the line can only be empty because of the country.
  screen->countryBox()->setCurrentText(QStringLiteral("US"));
  EXPECT_TRUE(screen->gstinLine().isEmpty());
}

}  // namespace
}  // namespace morvado
