// The UI event loop: the one thread where app code runs.
#pragma once

#include <functional>

namespace morvado {

bool onUiThread();

// Runs `job` on the UI event loop at its next turn, from any thread. Without an
// application (before it, or once it is going) the job is dropped unrun.
void postToUi(std::function<void()> job);

}  // namespace morvado
