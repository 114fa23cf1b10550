// The thread's posted messages. GetMessageW runs Qt's event loop until one
// arrives; window messages themselves are sent as Qt delivers its events.
#pragma once

#include "win32_platform.h"

#include <optional>

// Set when Qt itself was told to end the application (QCoreApplication::exit):
// the code the process ends with.
std::optional<int> applicationExitRequest();
