/*
 * Turns an exception thrown while the root widget is built into a page that shows it.
 */
#include "app/startup_guard.h"

#include "app/startup_error_screen.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"

namespace morvado {

QWidget* rootOrStartupError(const std::function<QWidget*()>& buildRoot) {
  try {
    // A null result is handed on; only a throw leads to the error page.
    return buildRoot();
  } catch (...) {
    AppLog::e(QStringLiteral("Fatal startup crash"), std::current_exception(), StackTrace::current());
    return new StartupErrorScreen(errorText(std::current_exception()));
  }
}

}  // namespace morvado
