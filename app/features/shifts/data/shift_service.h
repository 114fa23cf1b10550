// ShiftService: the cash-drawer shifts as the register reads and opens them. A
// bill is stamped with the shift open when it is saved.
//
//   std::optional<Shift> open = co_await container.read(shiftServiceProvider)->openShift();
//   std::int64_t id = co_await service->open(currentStaffName(container), 500);   // or the one already open
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/shifts_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/stream.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"
#include "domain/money.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morvado {

// A shift's cash reckoning, worked out when asked and never stored.
struct ShiftSummary {
  Shift shift;
  int billCount = 0;    // not voided, live and archived alike
  int voidedCount = 0;
  Money grossSales;
  std::vector<std::pair<QString, Money>> salesByMode;  // modes as stored, in the order first met
  Money cashSales;
  Money cashExpenses;  // of the shift, recurring templates left out
  Money cashRefunds;   // cash returns between the opening and the window's end
  Money cashPaidToSuppliers;

  // Opening float plus cash sales less what left the drawer in cash.
  Money expectedCash() const;
  // Counted less expected; none before the shift is closed.
  std::optional<Money> variance() const;
};

// A close that no longer applies (the shift was closed meanwhile); what() is the sentence to show.
class ShiftAlreadyClosed : public std::runtime_error {
 public:
  ShiftAlreadyClosed() : std::runtime_error("This shift is already closed.") {}
};

class ShiftService {
 public:
  explicit ShiftService(std::shared_ptr<AppDatabase> database,
                        std::shared_ptr<Clock> clock = std::make_shared<SystemClock>())
      : database_(std::move(database)), clock_(std::move(clock)) {}

  // The newest shift without a closing time, or none.
  Task<std::optional<Shift>> openShift() const;
  // The same, again whenever the shifts change.
  Stream<std::optional<Shift>> watchOpenShift() const;
  // The id of the open shift; when none is open, a new one with this opening cash,
  // opened now by the clock.
  Task<std::int64_t> open(std::optional<QString> openedBy, double openingCash) const;
  // The 30 newest shifts, newest first, open and closed alike.
  Stream<std::vector<Shift>> watchRecent() const;
  // For an open shift the window ends a minute after now, so a return just recorded counts.
  Task<ShiftSummary> summary(Shift shift) const;
  // Stores the counted cash and the expected cash of the summary; gives the row as stored.
  // Throws ShiftAlreadyClosed when the shift was closed meanwhile (a second press).
  Task<Shift> close(Shift shift, double closingCash, std::optional<QString> notes,
                    std::optional<QString> closedBy) const;

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
};

// The open shift as `db` sees it: inside a transaction, the one its writes go with.
Task<std::optional<Shift>> openShiftIn(DatabaseExecutor db);

extern const Provider<std::shared_ptr<ShiftService>> shiftServiceProvider;

extern const StreamProvider<std::optional<Shift>> openShiftProvider;

}  // namespace morvado
