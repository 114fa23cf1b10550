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

#include <optional>

namespace morvado {

// KOTs go to the bill printer and none is connected.
inline constexpr char kNoKitchenBillPrinter[] = "No printer connected. Connect a printer in Settings.";

// A KOT printed now would arrive: always, unless it goes to a bill printer that is not connected.
bool kotOutputReady(ProviderContainer& container);

// What a test of the kitchen printer learnt: whether a network printer answers
// status (none for other destinations and other slips).
struct KitchenDelivery {
  std::optional<bool> answersStatus;
};

// The bytes to the destination set now; throws with the sentence for the user,
// PrintNotConfirmed when the printer took it but did not confirm. With the
// kitchen on its display only, nothing is sent. On a printer queue a slip not
// printed when its follow ends is taken back, unless `waiting` leaves it to
// print once the printer is back (a slip nobody is asked to send again). A
// network printer confirms by its status answer, unless its test found it never
// answers; `testsStatus` is that test, which notes the printer's silence.
Task<KitchenDelivery> sendToKitchenPrinter(ProviderContainer* container, QByteArray bytes,
                                           WaitingJob waiting = WaitingJob::takenBack, bool testsStatus = false);

}  // namespace morvado
