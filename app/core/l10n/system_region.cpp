#include "core/l10n/system_region.h"

#include <QTimeZone>

namespace morvado {

namespace {

// The locale name the system gives programs: LC_ALL overrides LANG.
std::optional<QString> osLocaleName() {
  for (const char* variable : {"LC_ALL", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}

}  // namespace

SystemRegionInfo MachineRegion::current() const {
  SystemRegionInfo info;
  const QByteArray zone = QTimeZone::systemTimeZoneId();
  if (!zone.isEmpty()) info.timeZoneId = QString::fromUtf8(zone);
  info.osLocaleName = osLocaleName();
  info.toolkitLocale = QLocale::system();
  info.utcOffset = std::chrono::seconds(clock_->now().offsetFromUtc());
  return info;
}

}  // namespace morvado
