/*
 * Reads the printer status, kicks the drawer if a printer is connected and turns the outcome into
 * one snack bar. An error from the kick is caught and kept until the log and the message have used
 * it, so it does not travel on to the awaiting code.
 */
#include "features/hardware/presentation/cash_drawer_actions.h"

#include "core/logging/error_text.h"
#include "core/logging/app_log.h"
#include "features/hardware/data/cash_drawer.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "core/widgets/device_snack_colors.h"

namespace morvado {

Task<void> openCashDrawer(QPointer<QWidget> screen, ProviderContainer* container) {
  if (!container->read(printerStatusProvider).connected) {
    showAppSnackBar(QStringLiteral("No printer connected. Connect a printer to open the drawer."), kDeviceSnackOrange,
                    std::chrono::seconds(4));
    co_return;
  }
  std::exception_ptr failure;
  try {
    co_await kickCashDrawer(container);
  } catch (...) {
    failure = std::current_exception();
  }
  // Logged before the screen is tested, so a failure leaves a trace even if the screen has closed.
  if (failure) AppLog::w(QStringLiteral("Cash drawer kick failed"), failure, StackTrace::current());
  if (!screen) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Could not open cash drawer: Exception: ") + errorText(failure), kDeviceSnackRed,
                    std::chrono::seconds(4));
  } else {
    showAppSnackBar(QStringLiteral("Cash drawer opened"), kSnackBarGreen, std::chrono::seconds(2));
  }
}

}  // namespace morvado
