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
// status (none for other destinations and other slips). One that does not
// answer took the bytes, which is no proof it printed: it is trusted by them
// only once a person says the test slip came out (kitchenPrinterSilentHostProvider).
struct KitchenDelivery {
  std::optional<bool> answersStatus;
};

// The bytes to the destination set now; throws with the sentence for the user,
// PrintNotConfirmed when the printer took it but did not confirm. With the
// kitchen on its display only, nothing is sent. On a printer queue a slip not
// printed when its follow ends is taken back, unless `waiting` leaves it to
// print once the printer is back (a slip nobody is asked to send again). A
// network printer confirms by its status answer, unless a person found it never
// answers; `testsStatus` is the card's test, which asks the printer's status
// and does not fail without an answer.
Task<KitchenDelivery> sendToKitchenPrinter(ProviderContainer* container, QByteArray bytes,
                                           WaitingJob waiting = WaitingJob::takenBack, bool testsStatus = false);

}  // namespace morvado
