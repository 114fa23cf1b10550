// ShiftService: the cash-drawer shifts as the register reads them. A bill is
// stamped with the shift open when it is saved; nothing here opens one.
//
//   std::optional<Shift> open = co_await container.read(shiftServiceProvider)->openShift();
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/shifts_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <memory>
#include <optional>

namespace morvado {

class ShiftService {
 public:
  explicit ShiftService(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // The newest shift without a closing time, or none.
  Task<std::optional<Shift>> openShift() const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<ShiftService>> shiftServiceProvider{
    "shiftServiceProvider", [](Ref& ref) { return std::make_shared<ShiftService>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
