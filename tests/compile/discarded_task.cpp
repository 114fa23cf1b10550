// Compiled by the test discarded_task_is_flagged: each line below drops a task
// unawaited, so its work never runs, and each must draw a warning.
#include "core/utils/background.h"

morvado::Task<int> countRows() { co_return 1; }

void dropsWork(morvado::SerialWorker& worker) {
  countRows();
  morvado::runInBackground([] {});
  worker.run([] { return 1; });
}
