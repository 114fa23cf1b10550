/*
 * Checks how the shop profile travels between the preferences file, the profile held by a
 * ProviderContainer, and the notifier that saves it. Tests write or hold a file in a temporary
 * folder, load a container on that folder and read shopProfileProvider. Where storage matters,
 * they then read the JSON or start a second container on the same folder, which can know the
 * values only from the file. Whole profiles are compared through stored(), which turns them into
 * text field by field.
 */
#include "features/settings/data/shop_profile.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/data/shop_profile_preferences.h"

#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "settings/stored_preferences.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <string>

namespace morvado {
namespace {

using testing::TempAppFolder;

// The profile as it is stored, one "key=value" line per field, for comparing
// two profiles field by field with a readable failure.
std::string stored(const ShopProfile& profile) {
  std::string text;
  for (const ShopProfileEntry& entry : shopProfileEntries(profile)) {
    text += entry.key.toStdString() + "=";
    // An unset value prints as (none) while an empty text prints as a pair of quotes, so a missing
    // logo path and an empty one cannot pass as equal.
    if (!entry.value) {
      text += "(none)";
    } else if (const QString* value = std::get_if<QString>(&*entry.value)) {
      text += '"' + value->toStdString() + '"';
    } else if (const bool* flag = std::get_if<bool>(&*entry.value)) {
      text += *flag ? "true" : "false";
    }
    text += "\n";
  }
  return text;
}

// Differs from the initial profile in every field.
ShopProfile everyFieldChanged() {
  // A new profile field needs a value here that differs from its initial one; left at the initial
  // value, a save that forgot the field would not show in the comparisons.
  ShopProfile profile;
  profile.shopName = "Anand Sweets";
  profile.address = "12 MG Road, Bengaluru";
  profile.phone = "+91 98450 00000";
  profile.email = "anand@example.in";
  profile.taxId = "29ABCDE1234F1Z5";
  profile.country = "Indonesia";
  profile.isTaxEnabled = false;
  profile.isStockEnabled = false;
  profile.quickCheckoutMode = QuickCheckoutMode::directUpi;
  profile.logoPath = "/shop/logo.png";
  profile.upiId = "anand@upi";
  profile.receiptFooterLine1 = "Dhanyavaad";
  profile.receiptFooterLine2 = "Visit again";
  profile.printCategoryWise = true;
  profile.allowBillModification = false;
  profile.receiptLayout = ReceiptLayout::simple;
  profile.receiptColItem = "Particulars";
  profile.receiptColQty = "Nos";
  profile.receiptColPrice = "Rate";
  profile.receiptColTax = "GST";
  profile.receiptColTotal = "Amount";
  profile.receiptShowQtyColumn = false;
  profile.receiptShowPriceColumn = false;
  profile.receiptShowTaxColumn = true;
  profile.receiptShowTaxLine = false;
  profile.pricesIncludeTax = true;
  profile.receiptShowItemDecimals = false;
  profile.receiptShowItemCount = false;
  profile.receiptItemCountLabel = "Units";
  return profile;
}

// Creates the holder and lets its load finish.
std::shared_ptr<ShopProfileNotifier> loadedProfile(ProviderContainer& container) {
  auto notifier = container.notifier(shopProfileProvider);
  runTaskToCompletion(container.read(preferencesProvider)->load());
  return notifier;
}

TEST(ShopProfile, EmptyStoreGivesTheDefaultsOnceLoaded) {
  TempAppFolder folder;
  // Puts a pipe in place of the preferences file, so it has to stand before the container, whose
  // load opens that path. Without the hold, the load could finish before the initial values are
  // checked.
  testing::HeldPreferencesFile held(folder);
  ProviderContainer container(folder.overrides());
  const ShopProfile initial = container.read(shopProfileProvider);
  EXPECT_EQ(initial.shopName, "");
  EXPECT_EQ(initial.taxId, "");
  EXPECT_EQ(initial.country, "India");
  EXPECT_TRUE(initial.receiptShowPriceColumn);
  EXPECT_TRUE(initial.receiptShowTaxLine);

  // The release comes before waiting for the load; in the other order loadedProfile() would wait
  // for a read that nothing answers.
  held.release("{}");
  loadedProfile(container);
  const ShopProfile& profile = container.read(shopProfileProvider);
  EXPECT_EQ(profile.shopName, "Cartello Store");
  EXPECT_EQ(profile.country, "India");
  EXPECT_TRUE(profile.isTaxEnabled);
  EXPECT_TRUE(profile.isStockEnabled);
  EXPECT_EQ(profile.quickCheckoutMode, QuickCheckoutMode::askPayment);
  EXPECT_FALSE(profile.logoPath.has_value());
  EXPECT_EQ(profile.receiptLayout, ReceiptLayout::detailed);
  EXPECT_EQ(profile.receiptFooterLine1, "Thank you for visiting!");
  EXPECT_EQ(profile.receiptFooterLine2, "Please come again");
  EXPECT_EQ(QStringList({profile.receiptColItem, profile.receiptColQty, profile.receiptColPrice, profile.receiptColTax,
                         profile.receiptColTotal}),
            QStringList({"Item", "Qty", "Price", "Tax", "Total"}));
  EXPECT_TRUE(profile.receiptShowQtyColumn);
  // With no key of their own and no stored layout text, the price column and the tax line turn
  // from true to false on loading, even though receiptLayout itself defaults to detailed in the
  // same profile.
  EXPECT_FALSE(profile.receiptShowPriceColumn);
  EXPECT_FALSE(profile.receiptShowTaxLine);
  EXPECT_FALSE(profile.receiptShowTaxColumn);
  EXPECT_FALSE(profile.pricesIncludeTax);
  EXPECT_TRUE(profile.receiptShowItemDecimals);
  EXPECT_TRUE(profile.receiptShowItemCount);
  EXPECT_EQ(profile.receiptItemCountLabel, "Items");
}

TEST(ShopProfile, SavedProfileIsStoredKeyByKeyAndLoadsBackWhole) {
  TempAppFolder folder;
  {
    ProviderContainer container(folder.overrides());
    runTaskToCompletion(loadedProfile(container)->saveProfile(everyFieldChanged()));
    EXPECT_EQ(stored(container.read(shopProfileProvider)), stored(everyFieldChanged()));
  }
  const nlohmann::json file = testing::preferencesFileJson(folder);
  // One key for each of the 29 fields set in everyFieldChanged(), the optional logo path included.
  EXPECT_EQ(file.size(), 29u);
  EXPECT_EQ(file.at("shop_name"), "Anand Sweets");
  EXPECT_EQ(file.at("quick_checkout_mode"), "directUpi");
  EXPECT_EQ(file.at("shop_receipt_layout"), "simple");
  EXPECT_EQ(file.at("shop_logo_path"), "/shop/logo.png");
  // This key belongs to receiptShowTaxLine, which is false in the saved profile;
  // receiptShowTaxColumn is true there, so mixing up the two would fail here.
  EXPECT_EQ(file.at("shop_receipt_show_tax"), false);
  EXPECT_EQ(file.at("shop_receipt_item_count_label"), "Units");

  ProviderContainer restarted(folder.overrides());
  loadedProfile(restarted);
  EXPECT_EQ(stored(restarted.read(shopProfileProvider)), stored(everyFieldChanged()));
}

// The default name is for a missing key alone: a stored empty name stays empty and does not turn
// into Cartello Store, neither on the first load nor after a save and a restart.
TEST(ShopProfile, StoredTextsLoadAsTheyAreAndANoneLogoRemovesItsKey) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, R"({"shop_name": "", "shop_logo_path": "/shop/old.png"})");
  {
    ProviderContainer container(folder.overrides());
    auto notifier = loadedProfile(container);
    ShopProfile profile = container.read(shopProfileProvider);
    EXPECT_EQ(profile.shopName, "");
    EXPECT_EQ(profile.logoPath, "/shop/old.png");
    // An unset path must take the key out of the file. If the save merely skipped it,
    // /shop/old.png would stay and come back at the next load.
    profile.logoPath.reset();
    runTaskToCompletion(notifier->saveProfile(profile));
  }
  EXPECT_FALSE(testing::preferencesFileJson(folder).contains("shop_logo_path"));
  ProviderContainer restarted(folder.overrides());
  loadedProfile(restarted);
  EXPECT_FALSE(restarted.read(shopProfileProvider).logoPath.has_value());
  EXPECT_EQ(restarted.read(shopProfileProvider).shopName, "");
}

// One stored file text and the two flags it must load as. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct ShowFlagCase {
  const char* name;
  QByteArray stored;
  bool priceColumn;
  bool taxLine;
};

class ShopProfileShowFlags : public ::testing::TestWithParam<ShowFlagCase> {};

// Profiles saved before the two show keys existed take them from the stored layout text.
TEST_P(ShopProfileShowFlags, FollowTheirKeyOrElseTheStoredLayout) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, GetParam().stored);
  ProviderContainer container(folder.overrides());
  loadedProfile(container);
  EXPECT_EQ(container.read(shopProfileProvider).receiptShowPriceColumn, GetParam().priceColumn);
  EXPECT_EQ(container.read(shopProfileProvider).receiptShowTaxLine, GetParam().taxLine);
}

// A flag's own key wins over the layout; without it the flag is true for the exact text detailed
// and false otherwise, as for Detailed or no layout. In oneKeyEach the two rules meet: the price
// key says false and wins, while the tax line has no key and takes true from the layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopProfileShowFlags,
    ::testing::Values(
        ShowFlagCase{"detailedLayout", R"({"shop_receipt_layout": "detailed"})", true, true},
        ShowFlagCase{"simpleLayout", R"({"shop_receipt_layout": "simple"})", false, false},
        ShowFlagCase{"noLayout", R"({})", false, false},
        ShowFlagCase{"layoutInOtherCase", R"({"shop_receipt_layout": "Detailed"})", false, false},
        ShowFlagCase{
            "keysOverSimple",
            R"({"shop_receipt_layout": "simple", "shop_receipt_show_price": true, "shop_receipt_show_tax": true})",
            true, true},
        ShowFlagCase{"keysOverDetailed",
                     R"({"shop_receipt_layout": "detailed", "shop_receipt_show_price": false,
                         "shop_receipt_show_tax": false})",
                     false, false},
        ShowFlagCase{"oneKeyEach", R"({"shop_receipt_layout": "detailed", "shop_receipt_show_price": false})", false,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

struct StoredNameCase {
  const char* name;
  QByteArray stored;
  QuickCheckoutMode mode;
  ReceiptLayout layout;
};

class ShopProfileStoredNames : public ::testing::TestWithParam<StoredNameCase> {};

TEST_P(ShopProfileStoredNames, ReadByExactNameWithAFixedDefault) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, GetParam().stored);
  ProviderContainer container(folder.overrides());
  loadedProfile(container);
  EXPECT_EQ(container.read(shopProfileProvider).quickCheckoutMode, GetParam().mode);
  EXPECT_EQ(container.read(shopProfileProvider).receiptLayout, GetParam().layout);
}

// Names match whole and with their case, so DirectUpi and upi both give askPayment rather than
// directUpi, and SIMPLE gives detailed. An unknown or empty text is treated like a missing key;
// lastMode stores no layout and gets detailed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopProfileStoredNames,
    ::testing::Values(StoredNameCase{"exactNames",
                                     R"({"quick_checkout_mode": "directUpi", "shop_receipt_layout": "simple"})",
                                     QuickCheckoutMode::directUpi, ReceiptLayout::simple},
                      StoredNameCase{"lastMode", R"({"quick_checkout_mode": "directPrint"})",
                                     QuickCheckoutMode::directPrint, ReceiptLayout::detailed},
                      StoredNameCase{"otherCase",
                                     R"({"quick_checkout_mode": "DirectUpi", "shop_receipt_layout": "SIMPLE"})",
                                     QuickCheckoutMode::askPayment, ReceiptLayout::detailed},
                      StoredNameCase{"shortName", R"({"quick_checkout_mode": "upi"})", QuickCheckoutMode::askPayment,
                                     ReceiptLayout::detailed},
                      StoredNameCase{"emptyTexts", R"({"quick_checkout_mode": "", "shop_receipt_layout": ""})",
                                     QuickCheckoutMode::askPayment, ReceiptLayout::detailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopProfile, CopyWithReplacesOnlyTheFieldsGiven) {
  // Starts from a profile with no initial values left in it, so a field that copyWith failed to
  // carry over would show up as a difference.
  const ShopProfile profile = everyFieldChanged();
  ShopProfile expected = profile;
  expected.receiptColTax = "VAT";
  EXPECT_EQ(stored(profile.copyWith({.receiptColTax = "VAT"})), stored(expected));
  EXPECT_EQ(stored(profile.copyWith({})), stored(profile));
}

// One value of another type: the rest of the profile loads, the key is named, and a save stores it in its type again.
TEST(ShopProfile, AValueOfAnotherTypeLoadsAsItsDefaultAndTheOwnerCanStillSave) {
  TempAppFolder folder;
  // A text where a flag belongs and a number where a text belongs. Each spoils its own field:
  // shop_name still loads, isTaxEnabled falls back to true and phone to empty.
  testing::writePreferencesFile(folder, R"({"shop_name": "Bakery", "shop_tax_enabled": "yes", "shop_phone": 42})");
  ProviderContainer container(folder.overrides());
  auto notifier = loadedProfile(container);
  EXPECT_EQ(container.read(shopProfileProvider).shopName, "Bakery");
  EXPECT_TRUE(container.read(shopProfileProvider).isTaxEnabled);
  EXPECT_EQ(container.read(shopProfileProvider).phone, "");
  EXPECT_EQ(notifier->unreadableKeys(),
            QStringList({QStringLiteral("shop_phone"), QStringLiteral("shop_tax_enabled")}));

  // The edit touches upiId alone, yet the save also replaces the two unreadable values: yes
  // becomes true and 42 becomes an empty text.
  const ShopProfile edited = container.read(shopProfileProvider).copyWith({.upiId = "bakery@upi"});
  runTaskToCompletion(notifier->saveProfile(edited));
  const nlohmann::json file = testing::preferencesFileJson(folder);
  EXPECT_EQ(file.at("shop_name"), "Bakery");
  EXPECT_EQ(file.at("shop_upi_id"), "bakery@upi");
  EXPECT_EQ(file.at("shop_tax_enabled"), true);
  EXPECT_EQ(file.at("shop_phone"), "");
}

TEST(ShopProfile, ASaveStartedBeforeTheLoadKeepsTheStoredFields) {
  TempAppFolder folder;
  testing::HeldPreferencesFile held(folder);
  ProviderContainer container(folder.overrides());
  auto notifier = container.notifier(shopProfileProvider);
  // Built on the profile as it is before the load, with its empty name and phone. Written out
  // whole it would wipe the stored Bakery and its number; upiId is the one field edited, so it
  // alone may override the file.
  const ShopProfile edited = container.read(shopProfileProvider).copyWith({.upiId = "bakery@upi"});
  Task<void> saving = notifier->saveProfile(edited);
  held.release(R"({"shop_name": "Bakery", "shop_phone": "080 2222"})");
  runTaskToCompletion(std::move(saving));

  const ShopProfile& profile = container.read(shopProfileProvider);
  EXPECT_EQ(profile.shopName, "Bakery");
  EXPECT_EQ(profile.phone, "080 2222");
  EXPECT_EQ(profile.upiId, "bakery@upi");
  const nlohmann::json file = testing::preferencesFileJson(folder);
  EXPECT_EQ(file.at("shop_name"), "Bakery");
  EXPECT_EQ(file.at("shop_upi_id"), "bakery@upi");
}

TEST(ShopProfile, TwoSavesStartedFromTheSameProfileBothSurvive) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, R"({"shop_name": "Bakery"})");
  {
    ProviderContainer container(folder.overrides());
    auto notifier = loadedProfile(container);
    // Both edits start here, so the second still carries the old name Bakery. A save has to take
    // over just what differs from its starting profile; storing the second one whole would undo
    // the new name.
    const ShopProfile base = container.read(shopProfileProvider);
    spawn(notifier->saveProfile(base.copyWith({.shopName = "Bakery & Cafe"})));
    runTaskToCompletion(notifier->saveProfile(base.copyWith({.quickCheckoutMode = QuickCheckoutMode::directCash})));
    EXPECT_EQ(container.read(shopProfileProvider).shopName, "Bakery & Cafe");
    EXPECT_EQ(container.read(shopProfileProvider).quickCheckoutMode, QuickCheckoutMode::directCash);
  }
  ProviderContainer restarted(folder.overrides());
  loadedProfile(restarted);
  EXPECT_EQ(restarted.read(shopProfileProvider).shopName, "Bakery & Cafe");
  EXPECT_EQ(restarted.read(shopProfileProvider).quickCheckoutMode, QuickCheckoutMode::directCash);
}

// A switch turned on and off again, or one choice and then another, before the first was stored.
TEST(ShopProfile, OfTwoChangesOfOneFieldTheLaterIsStored) {
  TempAppFolder folder;
  {
    ProviderContainer container(folder.overrides());
    auto notifier = loadedProfile(container);
    // Four saves are started and the test waits for the last alone, so finishing it must mean the
    // earlier ones are done as well, in the order they were started.
    spawn(notifier->saveChanges({.pricesIncludeTax = true}));
    spawn(notifier->saveChanges({.quickCheckoutMode = QuickCheckoutMode::directCash}));
    // Goes back to the value the profile had at first. A save that compared this with a profile
    // not yet updated by the first change would see nothing to do and leave true in the file.
    spawn(notifier->saveChanges({.pricesIncludeTax = false}));
    runTaskToCompletion(notifier->saveChanges({.quickCheckoutMode = QuickCheckoutMode::askPayment}));
    EXPECT_FALSE(container.read(shopProfileProvider).pricesIncludeTax);
    EXPECT_EQ(container.read(shopProfileProvider).quickCheckoutMode, QuickCheckoutMode::askPayment);
  }
  // Both end values are also the defaults, so the profile alone could not tell a stored value from
  // a missing key; at() throws if the key is absent.
  const nlohmann::json file = testing::preferencesFileJson(folder);
  EXPECT_EQ(file.at("shop_prices_include_tax"), false);
  EXPECT_EQ(file.at("quick_checkout_mode"), "askPayment");
}

// mergeProfileEdit() takes the latest profile, the edited one and the one the edit began from. A
// field that differs between the last two comes from the edit, the others from the latest. In the
// first call each field differs, so Anand Sweets replaces Saved meanwhile; in the second none
// does.
TEST(ShopProfile, AnEditCarriesEveryFieldItChanged) {
  const ShopProfile latest = ShopProfile{}.copyWith({.shopName = "Saved meanwhile"});
  EXPECT_EQ(stored(mergeProfileEdit(latest, everyFieldChanged(), ShopProfile{})), stored(everyFieldChanged()));
  EXPECT_EQ(stored(mergeProfileEdit(latest, ShopProfile{}, ShopProfile{})), stored(latest));
}

TEST(ShopProfile, AFailedWriteReachesTheCallerAndKeepsThePreviousProfile) {
  TempAppFolder folder;
  ProviderContainer container({preferencesProvider.overrideWithValue(testing::unwritablePreferences(folder))});
  auto notifier = loadedProfile(container);
  const ShopProfile edited = container.read(shopProfileProvider).copyWith({.shopName = "Anand Sweets"});
  // The error must come out of the awaited save, and the held profile must not run ahead of the
  // file: the name stays Cartello Store.
  EXPECT_THROW(runTaskToCompletion(notifier->saveProfile(edited)), std::runtime_error);
  EXPECT_EQ(container.read(shopProfileProvider).shopName, "Cartello Store");
}

}  // namespace
}  // namespace morvado
