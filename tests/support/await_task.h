// await(task): runs a task to its end from a test, as a screen's coroutine would await it.
#pragma once

#include "core/utils/run_task.h"
#include "core/utils/task.h"

#include <utility>

namespace morvado::testing {

template <class T>
T await(Task<T> task) {
  return runTaskToCompletion(std::move(task));
}

}  // namespace morvado::testing
