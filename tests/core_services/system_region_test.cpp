/*
 * Checks what MachineRegion reads from its surroundings: the zone from the time zone plugin over
 * the engine's channel, the locale name from the environment and the offset from the clock. Tests
 * set the environment through a guard that restores it, then read the region with a running
 * engine, one without plugins, or none. The last test follows the result through the currency
 * provider into the stored preferences.
 */
#include "core/l10n/system_region.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/run_task.h"
#include "running_engine.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::RunningEngine;
using testing::TempAppFolder;
using testing::waitUntil;

// Environment variables changed for one test; the old values come back after it.
class ScopedEnvironment {
 public:
  // Runs on leaving the test's scope, also when an ASSERT returns early. Variables that were not
  // set before are removed again, not left empty.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        qputenv(name.c_str(), *value);
      } else {
        qunsetenv(name.c_str());
      }
    }
  }

  // Null removes the variable, while an empty string is passed on as a value; the locale test
  // relies on the difference.
  void set(const char* name, const char* value) {
    remember(name);
    if (value != nullptr) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }

 private:
  void remember(const char* name) {
    // Only the value from before the first change is kept. Without this, a second set in a loop
    // would save the test's own value as the old one.
    if (saved_.count(name) != 0) return;
    saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
  }

  std::map<std::string, std::optional<QByteArray>> saved_;
};

// 9:30 in a zone five and a half hours ahead of UTC.
std::shared_ptr<FakeClock> indianClock() {
  // The offset is given in seconds: 330 times 60 is 19,800, or five and a half hours.
  return std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 1), QTime(9, 30), QTimeZone(330 * 60)));
}

SystemRegionInfo readRegion(std::shared_ptr<PlatformMessenger> messenger) {
  MachineRegion region(std::move(messenger), indianClock());
  return runTaskToCompletion(region.current());
}

TEST(MachineRegion, TheZoneIsWhatTheTimeZonePluginAnswers) {
  ScopedEnvironment environment;
  RunningEngine engine;
  for (const char* zone : {"Asia/Kolkata", "America/Sao_Paulo"}) {
    environment.set("TZ", zone);
    const SystemRegionInfo info = readRegion(engine.messenger());
    EXPECT_EQ(info.timeZoneId, std::optional<QString>(zone));
    // Stays at 330 even for Sao Paulo, because the offset comes from the fake clock and not from
    // the TZ variable.
    EXPECT_EQ(info.utcOffset, 330min);
  }
}

TEST(MachineRegion, WithoutTheTimeZonePluginTheZoneIsUnknownAndTheRestIsRead) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Kolkata");
  environment.set("LC_ALL", "ta_IN.UTF-8");
  ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Asia/Kolkata");  // Qt knows the zone; the region must not ask Qt
  // This engine runs but has no plugin to answer on the channel; the messenger in the second case
  // has no engine behind it. Both must leave the zone empty without losing the locale name or the
  // offset.
  RunningEngine withoutPlugins(false);
  const std::pair<const char*, std::shared_ptr<PlatformMessenger>> messengers[] = {
      {"no plugin on the channel", withoutPlugins.messenger()},
      {"no engine at all", std::make_shared<PlatformMessenger>()},
  };
  for (const auto& [name, messenger] : messengers) {
    const SystemRegionInfo info = readRegion(messenger);
    EXPECT_EQ(info.timeZoneId, std::nullopt) << name;
    EXPECT_EQ(info.osLocaleName, std::optional<QString>("ta_IN.UTF-8")) << name;
    EXPECT_EQ(info.utcOffset, 330min) << name;
  }
}

TEST(MachineRegion, TheLocaleNameIsTheOneTheSystemGivesPrograms) {
  struct Case {
    const char* lcAll;
    const char* lang;
    std::optional<QString> name;
  };
  // LC_ALL wins over LANG, but an empty LC_ALL counts as not set, so the third case falls through
  // to "hi_IN".
  const Case cases[] = {
      {"en_GB.UTF-8", "ta_IN.UTF-8", "en_GB.UTF-8"},
      {nullptr, "ta_IN.UTF-8", "ta_IN.UTF-8"},
      {"", "hi_IN", "hi_IN"},
      {nullptr, nullptr, std::nullopt},
  };
  // Declared outside the loop, so the original values come back once, after the last case.
  ScopedEnvironment environment;
  for (const Case& c : cases) {
    environment.set("LC_ALL", c.lcAll);
    environment.set("LANG", c.lang);
    EXPECT_EQ(readRegion(std::make_shared<PlatformMessenger>()).osLocaleName, c.name)
        << (c.lcAll ? c.lcAll : "-") << " / " << (c.lang ? c.lang : "-");
  }
}

TEST(MachineRegion, TheCurrencyFollowsTheZoneOfThePlugin) {
  ScopedEnvironment environment;
  environment.set("TZ", "Asia/Kolkata");
  environment.set("LC_ALL", "en_US.UTF-8");
  RunningEngine engine;
  TempAppFolder folder;
  auto overrides = folder.overrides();
  overrides.push_back(platformMessengerProvider.overrideWithValue(engine.messenger()));
  overrides.push_back(clockProvider.overrideWithValue(indianClock()));
  // Built only after the messenger and clock are replaced, so the providers read from it use the
  // test's engine and time.
  ProviderContainer container(overrides);
  // The zone arrives as an answer from the engine, so the symbol is polled for instead of being
  // expected on the first read.
  EXPECT_TRUE(waitUntil([&] { return container.read(currencyProvider) == "₹"; }));

  // Saving is waited for as well. Each try loads the file into new Preferences, so a match means
  // the fingerprint has reached the disk: locale name, zone and 330 minutes.
  EXPECT_TRUE(waitUntil([&] {
    Preferences stored(folder.preferencesFile());  // as the next start reads it
    runTaskToCompletion(stored.load());
    return stored.getString(QString::fromLatin1(kCurrencySystemFingerprintKey)) == "en_US.UTF-8|Asia/Kolkata|330";
  }));
}

}  // namespace
}  // namespace morvado
