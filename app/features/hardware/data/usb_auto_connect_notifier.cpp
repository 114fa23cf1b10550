/*
 * Stores the USB auto-connect setting and, when it is switched on, tries to connect the printer at
 * once. The setting is saved first, so a failed connection does not undo it.
 */
#include "features/hardware/data/usb_auto_connect_notifier.h"

#include "core/logging/app_log.h"
#include "features/hardware/data/printer_status_notifier.h"

namespace morvado {

Task<void> UsbAutoConnectNotifier::setEnabled(bool enabled) { return switchTo(this, lifetimeWatch(), enabled); }

Task<void> UsbAutoConnectNotifier::switchTo(UsbAutoConnectNotifier* self, LifetimeWatch alive, bool enabled) {
  // Taken before the first suspension, because the notifier or its container may be gone when the
  // store completes.
  const LifetimeWatch containerAlive = self->container_.watch();
  co_await self->store(enabled);
  // Both must still be alive before self is touched again. Switching off ends here and disconnects
  // nothing.
  if (!enabled || !alive.alive() || !containerAlive.alive()) co_return;
  std::shared_ptr<PrinterStatusNotifier> printerStatus = self->container_.notifier(printerStatusProvider);
  try {
    co_await printerStatus->tryAutoConnectUsb();
  } catch (...) {
    // A connection failure is only logged; an error from storing the setting arises outside this
    // try and reaches the caller.
    AppLog::w(QStringLiteral("The USB printer could not be connected"), std::current_exception());
  }
}

const StateNotifierProvider<UsbAutoConnectNotifier> usbAutoConnectProvider{
    "usbAutoConnectProvider",
    [](Ref& ref) { return std::make_shared<UsbAutoConnectNotifier>(ref.container(), ref.read(preferencesProvider)); }};

}  // namespace morvado
