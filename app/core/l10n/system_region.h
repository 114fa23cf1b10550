// SystemRegion: what the computer says about where it is: its time zone, its
// locale names and its offset from UTC. The currency default is derived from
// it. Tests replace it through `systemRegionProvider`.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"

#include <QLocale>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace morvado {

struct SystemRegionInfo {
  std::optional<QString> timeZoneId;    // IANA name, for example "Asia/Kolkata"; empty when unknown
  std::optional<QString> osLocaleName;  // the operating system's own locale name ("en-IN", "en_US.UTF-8")
  QLocale toolkitLocale = QLocale::c();  // Qt's primary system locale
  std::chrono::seconds utcOffset{0};     // the local offset from UTC at this moment
};

class SystemRegion {
 public:
  virtual ~SystemRegion() = default;
  virtual SystemRegionInfo current() const = 0;
};

// The real computer.
class MachineRegion final : public SystemRegion {
 public:
  explicit MachineRegion(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  SystemRegionInfo current() const override;

 private:
  std::shared_ptr<Clock> clock_;
};

inline const Provider<std::shared_ptr<SystemRegion>> systemRegionProvider{
    "systemRegionProvider",
    [](Ref& ref) -> std::shared_ptr<SystemRegion> { return std::make_shared<MachineRegion>(ref.read(clockProvider)); }};

}  // namespace morvado
