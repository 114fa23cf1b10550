// ShiftService: the cash-drawer shifts as the register reads and opens them. A
// bill is stamped with the shift open when it is saved.
//
//   std::optional<Shift> open = co_await container.read(shiftServiceProvider)->openShift();
//   std::int64_t id = co_await service->open(currentStaffName(container), 500);   // or the one already open
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/shifts_table.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvado {

class ShiftService {
 public:
  explicit ShiftService(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // The newest shift without a closing time, or none.
  Task<std::optional<Shift>> openShift() const;
  // The same, again whenever the shifts change.
  Stream<std::optional<Shift>> watchOpenShift() const;
  // The id of the open shift; when none is open, a new one with this opening cash
  // (its opening time is now).
  Task<std::int64_t> open(std::optional<QString> openedBy, double openingCash) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<ShiftService>> shiftServiceProvider{
    "shiftServiceProvider", [](Ref& ref) { return std::make_shared<ShiftService>(ref.watch(appDatabaseProvider)); }};

inline const StreamProvider<std::optional<Shift>> openShiftProvider{
    "openShiftProvider", [](Ref& ref) { return ref.watch(shiftServiceProvider)->watchOpenShift(); }};

}  // namespace morvado
