/*
 * Checks which currency the app uses: the one that follows the system's region, or the one the
 * owner chose. Each test runs a provider container on a temporary folder with a region the test
 * controls, changes that region or makes a choice, and then looks at the providers and at the file
 * on disk. The region is stored as a fingerprint, and the notifier looks at it again when the app
 * becomes active. Work started by start() or resume() ends later, so its results are waited for,
 * and where nothing should happen the test lets a fixed time pass.
 */
#include "core/l10n/currency_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::TempAppFolder;
using testing::waitUntil;

// Answers at once, or, while `held`, only when the test completes the read it was asked for.
class FixedRegion : public SystemRegion {
 public:
  // The time zone is in India but the locale is American. The first test expects the rupee, so the
  // zone decides over the locale here.
  SystemRegionInfo info{"Asia/Kolkata", "en_US.UTF-8", QLocale("en_US"), 330min};
  bool held = false;
  // Mutable because current() is const. Whether it holds a value also tells a test that the region
  // has been asked for.
  mutable std::optional<Completer<SystemRegionInfo>> asked;
  Task<SystemRegionInfo> current() const override {
    if (!held) return readyTask(info);
    asked.emplace();
    return asked->task();
  }
};

class CurrencySettings : public ::testing::Test {
 protected:
  // Reading the provider creates the notifier and sets it going. After container.reset() a second
  // call acts as a restart of the app, on the same folder and region.
  void start() {
    auto overrides = folder.overrides();
    overrides.push_back(systemRegionProvider.overrideWithValue(region));
    container = std::make_unique<ProviderContainer>(overrides);
    container->read(currencyProvider);
  }

  // What a later start would read from the file.
  std::optional<Preferences::Value> stored(const char* key) const {
    Preferences reread(folder.preferencesFile());
    runTaskToCompletion(reread.load());
    const QString name = QString::fromLatin1(key);
    if (!reread.containsKey(name)) return std::nullopt;
    // A stored value may be text or a flag, and asking for the wrong type throws, so text is tried
    // first and a flag second. Dereferencing is fine because containsKey() has already ruled out
    // an absent key.
    try {
      return Preferences::Value(*reread.getString(name));
    } catch (const PreferenceTypeError&) {
      return Preferences::Value(*reread.getBool(name));
    }
  }
  // Writes finish in the background, so the file is loaded anew on each try until the text is
  // there.
  bool storedText(const char* key, const QString& expected) const {
    return waitUntil([&] { return stored(key) == std::optional<Preferences::Value>(expected); });
  }

  QString symbol() { return container->read(currencyProvider); }
  bool followsSystem() { return container->read(currencyUsesSystemDefaultProvider); }
  std::shared_ptr<CurrencyNotifier> notifier() { return container->notifier(currencyProvider); }
  // Emits the signal by hand, so a test can play the return to the foreground without touching the
  // real application state.
  void resume() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }

  // Members are destroyed from last to first, so the container goes before the region and the
  // folder it works with. Keep this order.
  TempAppFolder folder;
  std::shared_ptr<FixedRegion> region = std::make_shared<FixedRegion>();
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CurrencySettings, FirstStartFollowsTheTimeZoneAndStoresIt) {
  start();
  EXPECT_TRUE(waitUntil([&] { return symbol() == "₹"; }));
  EXPECT_TRUE(followsSystem());
  EXPECT_TRUE(storedText(kSelectedCurrencyKey, "₹"));
  // The fingerprint joins the locale name, the time zone and the offset in minutes: 5 hours 30
  // minutes gives 330.
  EXPECT_TRUE(storedText(kCurrencySystemFingerprintKey, "en_US.UTF-8|Asia/Kolkata|330"));
  EXPECT_EQ(container->read(currencyFormatterProvider).format(1234.5), "₹1234.50");
}

TEST_F(CurrencySettings, AManualChoiceSurvivesARegionChangeAndARestart) {
  start();
  ASSERT_TRUE(waitUntil([&] { return symbol() == "₹"; }));
  runTaskToCompletion(notifier()->setCurrency("£"));
  EXPECT_EQ(symbol(), "£");
  EXPECT_FALSE(followsSystem());

  region->info = {"Asia/Tokyo", "ja_JP.UTF-8", QLocale("ja_JP"), 540min};
  resume();
  // Following the region would give the yen here. There is no event to wait for when nothing
  // should change, so a wrong change gets 50 ms to show itself.
  QTest::qWait(50);
  EXPECT_EQ(symbol(), "£");

  // The old container goes before the new one is made, so two notifiers do not work on the same
  // file.
  container.reset();
  start();
  // The new notifier learns of the manual choice when the file has been loaded, so this has to be
  // waited for.
  EXPECT_TRUE(waitUntil([&] { return !followsSystem(); }));
  EXPECT_EQ(symbol(), "£");
  EXPECT_EQ(stored(kCurrencyUserOverrideKey), std::optional<Preferences::Value>(true));
}

// The owner picks a currency while the first start still reads the region: the region's answer, coming later, does not
// undo the choice.
TEST_F(CurrencySettings, AChoiceMadeWhileTheRegionIsReadStays) {
  region->held = true;
  start();
  // Makes sure the region read is really under way before the choice is made; otherwise the test
  // would not cover the overlap.
  ASSERT_TRUE(waitUntil([&] { return region->asked.has_value(); }));
  runTaskToCompletion(notifier()->setCurrency("£"));
  // Completing uses up the completer, which is why it is moved from and then cleared.
  std::move(*region->asked).complete(region->info);
  region->asked.reset();
  QTest::qWait(50);
  EXPECT_EQ(symbol(), "£");
  EXPECT_FALSE(followsSystem());
  EXPECT_EQ(stored(kSelectedCurrencyKey), std::optional<Preferences::Value>(QStringLiteral("£")));
  // No fingerprint in the file shows that the late answer was dropped whole, not just its symbol.
  EXPECT_EQ(stored(kCurrencySystemFingerprintKey), std::nullopt);
}

TEST_F(CurrencySettings, AnUnknownManualChoiceBecomesDollar) {
  start();
  runTaskToCompletion(notifier()->setCurrency("INR"));
  EXPECT_EQ(symbol(), "$");
  EXPECT_TRUE(storedText(kSelectedCurrencyKey, "$"));
}

TEST_F(CurrencySettings, ResetFollowsTheRegionAgainOnLaterResumes) {
  start();
  runTaskToCompletion(notifier()->setCurrency("£"));
  runTaskToCompletion(notifier()->resetToSystemDefault());
  // The reset has looked at the region by the time its task ends, so no waiting is needed. The
  // override is then stored as false, not removed.
  EXPECT_EQ(symbol(), "₹");
  EXPECT_TRUE(followsSystem());
  EXPECT_EQ(stored(kCurrencyUserOverrideKey), std::optional<Preferences::Value>(false));

  region->info = {"Asia/Tokyo", "ja_JP.UTF-8", QLocale("ja_JP"), 540min};
  resume();
  EXPECT_TRUE(waitUntil([&] { return symbol() == "¥"; }));
  EXPECT_TRUE(storedText(kCurrencySystemFingerprintKey, "ja_JP.UTF-8|Asia/Tokyo|540"));
}

TEST_F(CurrencySettings, ResumingInAnUnchangedRegionWritesNothing) {
  start();
  // The first start must have finished writing before the file is removed, or its own late write
  // would bring the file back.
  ASSERT_TRUE(storedText(kCurrencySystemFingerprintKey, "en_US.UTF-8|Asia/Kolkata|330"));
  // With the file gone, any write after the resume shows as a new file, even one with the same
  // contents.
  ASSERT_TRUE(QFile::remove(folder.preferencesFile()));
  resume();
  QTest::qWait(100);
  EXPECT_FALSE(QFile::exists(folder.preferencesFile()));
  EXPECT_EQ(symbol(), "₹");
}

TEST_F(CurrencySettings, TheFormatterFollowsTheSymbolAndTheTotalOnlySwitch) {
  start();
  ASSERT_TRUE(waitUntil([&] { return symbol() == "₹"; }));
  std::vector<CurrencyFormatter> seen;
  Subscription watching =
      container->listen(currencyFormatterProvider, [&](const CurrencyFormatter& formatter) { seen.push_back(formatter); });
  runTaskToCompletion(container->notifier(currencySymbolTotalOnlyProvider)->setEnabled(true));
  // back() on an empty vector is undefined, so the test stops here if the listener was never
  // called.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (CurrencyFormatter{"₹", true}));
  EXPECT_EQ(seen.back().format(10), "10.00");
  EXPECT_EQ(seen.back().format(10, true), "₹10.00");

  // Read through a separate instance, so the switch must have reached the file and not just the
  // running container.
  Preferences reread(folder.preferencesFile());
  runTaskToCompletion(reread.load());
  EXPECT_TRUE(currencySymbolTotalOnlyFromPrefs(reread));
}

}  // namespace
}  // namespace morvado
