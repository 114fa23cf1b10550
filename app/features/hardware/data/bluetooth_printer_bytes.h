// Bytes for the Bluetooth printer the status shows, sent only while its link
// is up: the drawer pulse and kitchen tickets go this way.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <QByteArray>

namespace morvado {

// Throws with the sentence for the user when no device is known or it is offline.
Task<void> sendToConnectedBluetoothPrinter(ProviderContainer* container, PrinterStatus status, QByteArray bytes);

}  // namespace morvado
