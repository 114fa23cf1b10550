/*
 * Routes the bytes of a kitchen slip to one destination, chosen by the kitchen printer mode read
 * at the moment of sending. The bill printer path goes through a helper that picks the transport
 * from that printer's current status, while the queue and network paths use settings of their own.
 * Failures leave as exceptions through the awaited task, so a returned KitchenDelivery means no
 * step threw. The network path also reads the remembered silent address, which decides how
 * strictly a send is checked, and a test may clear it.
 */
#include "features/kitchen/data/kitchen_output.h"

#include "features/hardware/data/bluetooth_printer_bytes.h"
#include "features/hardware/data/network_printer.h"
#include "features/hardware/data/printer_queue_client.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/kitchen/data/kitchen_printer_settings.h"

#include <stdexcept>

namespace morvado {

namespace {

Task<void> sendToBillPrinter(ProviderContainer* container, QByteArray bytes, WaitingJob waiting) {
  const PrinterStatus status = container->read(printerStatusProvider);
  // The status is read afresh, so a printer that dropped out after kotOutputReady said yes ends in
  // this exception rather than in a send.
  if (!status.connected) throw std::runtime_error(kNoKitchenBillPrinter);
  switch (status.connectionType) {
    case PrinterConnectionType::usb:
      co_await container->read(printerServiceProvider)->printRawEscPos(std::move(bytes), waiting);
      co_return;
    case PrinterConnectionType::bluetooth:
      co_await sendToConnectedBluetoothPrinter(container, status, std::move(bytes));
      co_return;
    // Connected without a connection type leaves the switch and fails with the same sentence as no
    // printer at all.
    case PrinterConnectionType::none:
      break;
  }
  throw std::runtime_error(kNoKitchenBillPrinter);
}

}  // namespace

bool kotOutputReady(ProviderContainer& container) {
  // Only the bill printer's connection is looked at beforehand. A queue mode without a queue name
  // passes here and throws only in sendToKitchenPrinter.
  if (container.read(kitchenPrinterModeProvider) != KitchenPrinterMode::same) return true;
  return container.read(printerStatusProvider).connected;
}

Task<KitchenDelivery> sendToKitchenPrinter(ProviderContainer* container, QByteArray bytes, WaitingJob waiting,
                                           bool testsStatus) {
  switch (container->read(kitchenPrinterModeProvider)) {
    case KitchenPrinterMode::same:
      co_await sendToBillPrinter(container, std::move(bytes), waiting);
      co_return KitchenDelivery{};
    case KitchenPrinterMode::system: {
      const QString queue = container->read(kitchenPrinterQueueProvider).trimmed();
      if (queue.isEmpty()) throw std::runtime_error("Choose the kitchen printer in Settings.");
      // Sent only once the system says it printed; a job left waiting is no sent ticket.
      co_await sendAndFollowJob(container->read(printerQueueClientProvider), queue, std::move(bytes),
                                QStringLiteral("KOT"), waiting);
      co_return KitchenDelivery{};
    }
    case KitchenPrinterMode::network: {
      const QString address = container->read(kitchenPrinterAddressProvider);
      // The test wins over the remembered silence: a printer marked silent is still asked for its
      // status, and only that path can reach the clearing of the mark below.
      const PrinterStatusCheck check = testsStatus                         ? PrinterStatusCheck::learn
                                       : kitchenPrinterIsSilent(*container) ? PrinterStatusCheck::trustBytes
                                                                            : PrinterStatusCheck::confirm;
      Task<NetworkSendOutcome> sending =
          container->read(networkPrinterSenderProvider)->send(address, std::move(bytes), check);
      const NetworkSendOutcome outcome = co_await std::move(sending);
      if (!testsStatus) co_return KitchenDelivery{};
      // An answer shows the printer confirms its tickets; silence alone proves nothing (it may never read).
      if (outcome.statusAnswered && kitchenPrinterIsSilent(*container)) {
        // An empty address removes the mark, because kitchenPrinterIsSilent never matches an empty
        // one; later tickets to this printer then go out with confirm again.
        co_await container->notifier(kitchenPrinterSilentHostProvider)->set(QString());
      }
      // A false answer is only handed to the caller; no silent address is stored here.
      co_return KitchenDelivery{.answersStatus = outcome.statusAnswered};
    }
    case KitchenPrinterMode::none:
      co_return KitchenDelivery{};
  }
  co_return KitchenDelivery{};
}

}  // namespace morvado
