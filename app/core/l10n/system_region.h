// SystemRegion: what the computer says about where it is: its time zone, its
// locale names and its offset from UTC. The currency default is derived from
// it. Tests replace it through `systemRegionProvider`.
//
//   Task<SystemRegionInfo> reading = container.read(systemRegionProvider)->current();
//   SystemRegionInfo region = co_await std::move(reading);
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/services/platform_messenger.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"

#include <QLocale>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace morvado {

struct SystemRegionInfo {
  std::optional<QString> timeZoneId;    // IANA name, for example "Asia/Kolkata"; none when unknown
  std::optional<QString> osLocaleName;  // the operating system's own locale name ("en-IN", "en_US.UTF-8")
  QLocale toolkitLocale = QLocale::c();  // Qt's primary system locale
  std::chrono::seconds utcOffset{0};     // the local offset from UTC at this moment
};

class SystemRegion {
 public:
  virtual ~SystemRegion() = default;
  // Never throws: what cannot be read is left out.
  virtual Task<SystemRegionInfo> current() const = 0;
};

// The real computer. The time zone comes from the time-zone plugin, so that it
// is the same IANA name on every system the register runs on.
class MachineRegion final : public SystemRegion {
 public:
  MachineRegion(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Clock> clock)
      : messenger_(std::move(messenger)), clock_(std::move(clock)) {}
  Task<SystemRegionInfo> current() const override;

 private:
  static Task<SystemRegionInfo> read(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Clock> clock);

  std::shared_ptr<PlatformMessenger> messenger_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<SystemRegion>> systemRegionProvider;

}  // namespace morvado
