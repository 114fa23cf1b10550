/*
 * Gathers the time zone, locale names and UTC offset of the computer into one SystemRegionInfo.
 * The zone is asked for over a platform channel and awaited; the other values are then read
 * directly, so they are as fresh as the answer.
 */
#include "core/l10n/system_region.h"

#include "core/logging/app_log.h"
#include "core/services/platform_channel.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace morvado {

namespace {

#ifdef Q_OS_WIN
// Windows keeps the user's locale in its settings, named as a BCP 47 tag ("en-IN").
std::optional<QString> osLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  // Failure gives 0 and an empty name gives 1, so both count as no name.
  if (length <= 1) return std::nullopt;  // the length counts the closing zero
  return QString::fromWCharArray(name, length - 1);
}
#else
// The locale name the system gives programs: LC_ALL overrides LANG.
std::optional<QString> osLocaleName() {
  for (const char* variable : {"LC_ALL", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    // A variable that is set but empty is passed over like an unset one.
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}
#endif

}  // namespace

// read() is static and takes its own shared pointers, so the pending task doesn't depend on this
// object staying alive.
Task<SystemRegionInfo> MachineRegion::current() const { return read(messenger_, clock_); }

Task<SystemRegionInfo> MachineRegion::read(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Clock> clock) {
  SystemRegionInfo info;
  try {
    PlatformChannel timeZone(std::move(messenger), "morvado/time_zone");
    Task<vitrail::EncodableValue> asking = timeZone.invokeMethod("localTimeZone");
    const vitrail::EncodableValue answer = co_await std::move(asking);
    if (const auto* name = answer.as<std::string>()) info.timeZoneId = QString::fromStdString(*name);
  } catch (const PlatformException& error) {
    // timeZoneId stays empty, and the remaining fields are still filled below.
    AppLog::w(QStringLiteral("The local time zone could not be read"), error);
  }
  info.osLocaleName = osLocaleName();
  info.toolkitLocale = QLocale::system();
  info.utcOffset = std::chrono::seconds(clock->now().offsetFromUtc());
  co_return info;
}

const Provider<std::shared_ptr<SystemRegion>> systemRegionProvider{
    "systemRegionProvider", [](Ref& ref) -> std::shared_ptr<SystemRegion> {
      return std::make_shared<MachineRegion>(ref.read(platformMessengerProvider), ref.read(clockProvider));
    }};

}  // namespace morvado
