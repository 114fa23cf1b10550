// The text of a caught error, for the log and for messages on screen.
//
//   catch (...) { showError(errorText(std::current_exception())); }
#pragma once

#include <QString>

#include <exception>

namespace morvado {

QString errorText(std::exception_ptr error);

}  // namespace morvado
