// Where a kitchen ticket goes, by the kitchen printer setting: the bill
// printer, another printer queue, a network printer, or nowhere when the
// kitchen works from its display.
//
//   if (kotOutputReady(container)) co_await sendToKitchenPrinter(&container, ticketBytes);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/hardware/data/print_job_follow.h"

#include <QByteArray>

namespace morvado {

// KOTs go to the bill printer and none is connected.
inline constexpr char kNoKitchenBillPrinter[] = "No printer connected. Connect a printer in Settings.";

// A KOT printed now would arrive: always, unless it goes to a bill printer that is not connected.
bool kotOutputReady(ProviderContainer& container);

// The bytes to the destination set now; throws with the sentence for the user.
// With the kitchen on its display only, nothing is sent. On a printer queue a
// slip not printed when its follow ends is taken back, unless `waiting` leaves
// it to print once the printer is back (a slip nobody is asked to send again).
Task<void> sendToKitchenPrinter(ProviderContainer* container, QByteArray bytes,
                                WaitingJob waiting = WaitingJob::takenBack);

}  // namespace morvado
