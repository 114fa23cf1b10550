// Waits for a task at most a given time; the task itself is not cancelled and
// may finish later. An error before the limit reaches the caller; one after it
// is only logged.
//
//   bool finished = co_await completesWithin(backfill(db), clock, 20s);
#pragma once

#include "core/utils/clock.h"
#include "core/utils/task.h"

#include <chrono>
#include <memory>

namespace morvado {

Task<bool> completesWithin(Task<void> task, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit);

}  // namespace morvado
