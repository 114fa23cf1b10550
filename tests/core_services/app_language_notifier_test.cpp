/*
 * Checks how the app language travels between the preferences file, the notifier and a
 * LastKnownLanguage that lives longer than the notifier. A test prepares a temporary folder,
 * builds the notifier on preferences that are not yet loaded, and then waits for the stored
 * language or sets a new one. LastKnownLanguage is declared ahead of the notifier that uses it, so
 * it is still alive when the notifier goes. The last test takes the same road through the provider
 * container.
 */
#include "core/l10n/app_language_notifier.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QFile>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;
using testing::waitUntil;

// ASSERT_TRUE returns from this helper alone, which is why it must return void and why the calling
// test goes on after a failure. The file is closed as `file` goes out of scope, so the JSON is on
// disk before a caller loads it.
void store(const TempAppFolder& folder, const QByteArray& json) {
  QFile file(folder.preferencesFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(json);
}

// Each call gives a separate, unloaded Preferences, so what one instance holds in memory cannot
// pass for what is in the file.
std::shared_ptr<Preferences> storeOf(const TempAppFolder& folder) {
  return std::make_shared<Preferences>(folder.preferencesFile());
}

struct StoredCase {
  const char* name;
  QByteArray json;
  AppLanguage expected;
};

class StoredLanguage : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredLanguage, StartsInTheStoredLanguageOrEnglish) {
  TempAppFolder folder;
  store(folder, GetParam().json);
  LastKnownLanguage lastKnown;
  auto preferences = storeOf(folder);
  AppLanguageNotifier language(preferences, lastKnown);
  runTaskToCompletion(preferences->load());
  // Waiting for the value in lastKnown, not for the expected state, also works for the English
  // cases, where the state alone may not tell whether the file has been read.
  EXPECT_TRUE(waitUntil([&] { return lastKnown.value.has_value(); }));
  EXPECT_EQ(language.state(), GetParam().expected);
  EXPECT_EQ(lastKnown.value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredLanguage,
                         ::testing::Values(StoredCase{"tamil", R"({"app_language": "ta"})", AppLanguage::ta},
                                           StoredCase{"upperCase", R"({"app_language": "TA"})", AppLanguage::en},
                                           StoredCase{"unknown", R"({"app_language": "fr"})", AppLanguage::en},
                                           StoredCase{"empty", R"({"app_language": ""})", AppLanguage::en},
                                           StoredCase{"absent", R"({})", AppLanguage::en}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppLanguageNotifier, SettingTheCurrentLanguageWritesNothing) {
  TempAppFolder folder;
  LastKnownLanguage lastKnown;
  auto preferences = storeOf(folder);
  AppLanguageNotifier language(preferences, lastKnown);
  runTaskToCompletion(preferences->load());
  // With no file in the folder the language is already English, so this sets what is there; a file
  // appearing afterwards would mean a needless write.
  runTaskToCompletion(language.setLanguage(AppLanguage::en));
  EXPECT_FALSE(QFile::exists(folder.preferencesFile()));
}

TEST(AppLanguageNotifier, ANewLanguageShowsAtOnceAndIsStored) {
  TempAppFolder folder;
  LastKnownLanguage lastKnown;
  auto preferences = storeOf(folder);
  AppLanguageNotifier language(preferences, lastKnown);
  std::vector<AppLanguage> heard;
  Subscription listening = language.addListener([&](const AppLanguage& now) { heard.push_back(now); });

  Task<void> choosing = language.setLanguage(AppLanguage::hi);
  // Spawned and not run to completion, so the next two checks come before the test gives the event
  // loop a turn.
  spawn(std::move(choosing));
  EXPECT_EQ(language.state(), AppLanguage::hi);  // before the write has finished
  EXPECT_EQ(heard, std::vector<AppLanguage>{AppLanguage::hi});

  EXPECT_TRUE(waitUntil([&] { return QFile::exists(folder.preferencesFile()); }));
  auto reread = storeOf(folder);
  runTaskToCompletion(reread->load());
  EXPECT_EQ(reread->getString(kAppLanguageKey), "hi");
}

TEST(AppLanguageNotifier, ALaterNotifierStartsFromTheLastKnownLanguage) {
  TempAppFolder folder;
  store(folder, R"({"app_language": "id"})");
  LastKnownLanguage lastKnown;
  {
    auto preferences = storeOf(folder);
    AppLanguageNotifier first(preferences, lastKnown);
    // Nothing here calls load(), so reaching Indonesian shows that the notifier starts the load
    // itself.
    ASSERT_TRUE(waitUntil([&] { return first.state() == AppLanguage::id; }));
  }
  // No event loop turn lies between this line and the check, so the language can come from
  // lastKnown but not from the new Preferences.
  AppLanguageNotifier second(storeOf(folder), lastKnown);
  EXPECT_EQ(second.state(), AppLanguage::id);  // before its own load has run
}

TEST(AppLanguageNotifier, TheProviderServesTheContainer) {
  TempAppFolder folder;
  store(folder, R"({"app_language": "ta"})");
  ProviderContainer container(folder.overrides());
  EXPECT_TRUE(waitUntil([&] { return container.read(appLanguageProvider) == AppLanguage::ta; }));
}

}  // namespace
}  // namespace morvado
