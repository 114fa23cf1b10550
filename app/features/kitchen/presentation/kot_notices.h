// What the cashier is told of a KOT that may not be in the kitchen, with the
// two ways out: "Retry" prints the ticket once more under its own number (it
// counts as sent once the printer confirms), "Mark as sent" says the kitchen
// has it. Nothing is printed again unless one of them is pressed.
//
//   catch (...) { show(kotFailureNotice(container, std::current_exception(), "KOT failed: ", again, show)); }
#pragma once

#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/provider_container.h"
#include "core/widgets/snack_bar.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace morvado {

struct KotNotice {
  QString message;
  QColor colour;
  std::chrono::milliseconds duration{0};  // zero: until closed
  std::vector<SnackBarAction> actions;
};
using ShowKotNotice = std::function<void(KotNotice)>;

// Shown in the app's snack bar.
ShowKotNotice kotNoticesInAppBar();

// A failed KOT step: a ticket the printer did not confirm is "KOT #8 not
// confirmed: <why>" with "Retry" and "Mark as sent"; any other failure is
// `prefix` and the reason, with "Retry" running `again` when given (nothing
// was recorded).
// `wholeReason` keeps a leading "Exception: " (the KOT button shows it whole).
KotNotice kotFailureNotice(ProviderContainer* container, std::exception_ptr failure, const QString& prefix,
                           std::function<void()> again, ShowKotNotice show, bool wholeReason = false);

// Tickets a run left unconfirmed: "KOT #11 may not have printed (Table 2)".
KotNotice unconfirmedKotsNotice(ProviderContainer* container, const std::vector<KotTicket>& tickets,
                                ShowKotNotice show);

}  // namespace morvado
