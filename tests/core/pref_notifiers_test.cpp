/*
 * Checks notifiers that show a default at once and take over the stored preference when the file
 * has loaded. Most tests write a JSON file, build a notifier on a fresh store, finish the load and
 * let pending events run before reading the state. Further tests cover a set that comes before the
 * load, values of the wrong type, listeners, and the instant bill switch read through a provider
 * container.
 */
#include "core/providers/core_providers.h"
#include "core/providers/instant_bill_notifier.h"
#include "core/providers/pref_notifiers.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;

// Must run before a store loads the file. It returns void because ASSERT_TRUE leaves the function
// with a plain return, which ends this helper but not the calling test.
void store(const TempAppFolder& folder, const QByteArray& json) {
  QFile file(folder.preferencesFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(json);
}

std::shared_ptr<Preferences> freshStore(const TempAppFolder& folder) {
  return std::make_shared<Preferences>(folder.preferencesFile());
}

TEST(PrefNotifiers, FreshInstallShowsTheDefaultAndWritesNothing) {
  TempAppFolder folder;
  auto prefs = freshStore(folder);
  PrefStringNotifier prefix("gst_invoice_prefix", "INV", prefs);
  EXPECT_EQ(prefix.state(), "INV");
  runTaskToCompletion(prefs->load());
  // The load being done does not mean the notifier has heard of it; this lets queued calls reach
  // it before the state is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(prefix.state(), "INV");
  // Showing a default must not store it.
  EXPECT_FALSE(QFile::exists(folder.preferencesFile()));
}

TEST(PrefNotifiers, SetBeforeTheLoadFinishesWins) {
  TempAppFolder folder;
  store(folder, R"({"loyalty_enabled": false})");
  auto prefs = freshStore(folder);
  PrefBoolNotifier loyalty("loyalty_enabled", false, prefs);
  // The file says false and the load is not yet awaited, so a late load could put the old value
  // back over this true.
  runTaskToCompletion(loyalty.set(true));
  runTaskToCompletion(prefs->load());
  QCoreApplication::processEvents();
  EXPECT_TRUE(loyalty.state());

  // Starts from false on a fresh store, so it can turn true only if the set reached the file.
  PrefBoolNotifier reread("loyalty_enabled", false, freshStore(folder));
  ASSERT_EVENTUALLY(reread.state());
}

struct DoubleCase {
  const char* name;
  QByteArray stored;
  double expected;
};

class PrefDoubleLoading : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(PrefDoubleLoading, LoadsTheStoredValueOrKeepsTheDefault) {
  TempAppFolder folder;
  store(folder, GetParam().stored);
  auto prefs = freshStore(folder);
  PrefDoubleNotifier points("loyalty_rupees_per_point", 100, prefs);
  runTaskToCompletion(prefs->load());
  QCoreApplication::processEvents();
  EXPECT_EQ(points.state(), GetParam().expected);
}

// A whole 50 in the file is accepted as a double, while the text "2.5" is not parsed and leaves
// the default of 100.
INSTANTIATE_TEST_SUITE_P(Cases, PrefDoubleLoading,
                         ::testing::Values(DoubleCase{"stored", R"({"loyalty_rupees_per_point": 2.5})", 2.5},
                                           DoubleCase{"absent", R"({})", 100},
                                           DoubleCase{"wholeNumber", R"({"loyalty_rupees_per_point": 50})", 50},
                                           DoubleCase{"otherType", R"({"loyalty_rupees_per_point": "2.5"})", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefNotifiers, AStringUnderABoolKeyLeavesTheDefault) {
  TempAppFolder folder;
  store(folder, R"({"staff_login_enabled": "yes"})");
  auto prefs = freshStore(folder);
  // The default is true so that a fallback to false on the mistyped value would show.
  PrefBoolNotifier staffLogin("staff_login_enabled", true, prefs);
  runTaskToCompletion(prefs->load());
  QCoreApplication::processEvents();
  EXPECT_TRUE(staffLogin.state());
}

TEST(PrefNotifiers, ListenersHearOnlyRealChanges) {
  TempAppFolder folder;
  auto prefs = freshStore(folder);
  PrefStringNotifier prefix("gst_invoice_prefix", "INV", prefs);
  std::vector<QString> heard;
  Subscription listening = prefix.addListener([&](const QString& value) { heard.push_back(value); });
  // Equal to the value already shown, so listeners stay silent; "MS/" is the one change heard.
  runTaskToCompletion(prefix.set("INV"));
  runTaskToCompletion(prefix.set("MS/"));
  EXPECT_EQ(heard, std::vector<QString>{"MS/"});
}

TEST(InstantBill, FreshInstallIsOnAndOneToggleStoresOff) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  EXPECT_TRUE(container.read(instantBillProvider));
  runTaskToCompletion(container.read(preferencesProvider)->load());
  QCoreApplication::processEvents();
  EXPECT_TRUE(container.read(instantBillProvider));

  runTaskToCompletion(container.notifier(instantBillProvider)->toggle());
  EXPECT_FALSE(container.read(instantBillProvider));
  Preferences reopened(folder.preferencesFile());
  runTaskToCompletion(reopened.load());
  // Comparing with an optional also requires the key to be present, so the toggle must have stored
  // false explicitly.
  EXPECT_EQ(reopened.getBool(InstantBillNotifier::kKey), false);
}

}  // namespace
}  // namespace morvado
