/*
 * Turns KOT failures and unconfirmed tickets into notices, and runs the actions offered on them. A
 * notice about unconfirmed tickets carries "Retry" and "Mark as sent"; each spawns a task that
 * calls the table service and reports through the same `show` callback. A retry that again leaves
 * tickets unconfirmed makes a new notice of the same kind, so the cashier can go round until each
 * ticket is settled. The container is held by pointer throughout and must outlive any notice still
 * on screen.
 */
#include "features/kitchen/presentation/kot_notices.h"

#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/staff/data/current_staff.h"

#include <QStringList>

namespace morvado {

namespace {

// A failure stays longer than good news, as it has a reason to read and may have a button to
// press.
constexpr std::chrono::seconds kFailureShownFor{8};
constexpr std::chrono::seconds kNewsShownFor{3};

// The id is for the service calls, the KOT number for the texts.
struct UnsureTicket {
  std::int64_t id;
  std::int64_t kotNo;
};

// One ticket gives "KOT #8", two give "KOTs #8, #9".
QString numbersText(const std::vector<UnsureTicket>& tickets) {
  QStringList numbers;
  for (const UnsureTicket& ticket : tickets) numbers << QStringLiteral("#%1").arg(ticket.kotNo);
  return (tickets.size() == 1 ? QStringLiteral("KOT ") : QStringLiteral("KOTs ")) + numbers.join(QStringLiteral(", "));
}

// Declared ahead because the calls form a ring: the actions start retryTickets, which builds an
// unsureNotice, which needs the actions again.
std::vector<SnackBarAction> unsureActions(ProviderContainer* container, std::vector<UnsureTicket> tickets,
                                          ShowKotNotice show);

// Sets no duration, so it stays zero and the notice remains until closed: the question of whether
// the kitchen has the ticket should not time out.
KotNotice unsureNotice(ProviderContainer* container, const QString& message, std::vector<UnsureTicket> tickets,
                       ShowKotNotice show) {
  return {.message = message,
          .colour = kTableActionOrange,
          .actions = unsureActions(container, std::move(tickets), std::move(show))};
}

// Tries every ticket even when one fails, and sorts them by outcome: printed, settled meanwhile
// (retryKot returned false) or still unsure (it threw). If #8 prints and #9 throws, the new notice
// is about #9 alone, and its "Retry" does not print #8 again. With several failures the reason
// given is the last one's.
Task<void> retryTickets(ProviderContainer* container, std::vector<UnsureTicket> tickets, ShowKotNotice show) {
  // The shared pointer keeps the service alive across the awaits.
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  std::vector<UnsureTicket> printed;
  std::vector<UnsureTicket> settled;
  std::vector<UnsureTicket> unsure;
  QString why;
  for (const UnsureTicket& ticket : tickets) {
    try {
      const bool again = co_await tables->retryKot(ticket.id, currentStaffName(*container));
      (again ? printed : settled).push_back(ticket);
    } catch (...) {
      AppLog::w(QStringLiteral("A KOT printed again did not print"), std::current_exception());
      unsure.push_back(ticket);
      why = tableActionErrorText(std::current_exception());
    }
  }
  if (!unsure.empty()) {
    show(unsureNotice(container, numbersText(unsure) + QStringLiteral(" still not confirmed: ") + why,
                      std::move(unsure), show));
    co_return;
  }
  QStringList told;
  if (!printed.empty()) told << numbersText(printed) + QStringLiteral(" printed");
  if (!settled.empty()) {
    told << numbersText(settled) + QStringLiteral(" not printed again: sent or cancelled with its order meanwhile");
  }
  // Both groups can appear, as in "KOT #8 printed; KOT #9 not printed again: …". Green needs at
  // least one printed ticket; otherwise the colour is left unset.
  show({.message = told.join(QStringLiteral("; ")),
        .colour = printed.empty() ? QColor() : kTableActionGreen,
        .duration = kNewsShownFor});
}

// Marks the tickets one after another. The first failure ends the run, so those before it are
// already marked and those after it are untouched.
Task<void> markTicketsSent(ProviderContainer* container, std::vector<UnsureTicket> tickets, ShowKotNotice show) {
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  try {
    for (const UnsureTicket& ticket : tickets) co_await tables->markKotSent(ticket.id);
  } catch (...) {
    show({.message = tableActionErrorText(std::current_exception()),
          .colour = kTableActionOrange,
          .duration = kFailureShownFor});
    co_return;
  }
  show({.message = numbersText(tickets) + QStringLiteral(" marked as sent"), .duration = kNewsShownFor});
}

// Each action holds its own copies of the list and callback, since it may be pressed long after
// the caller has returned.
std::vector<SnackBarAction> unsureActions(ProviderContainer* container, std::vector<UnsureTicket> tickets,
                                          ShowKotNotice show) {
  return {{QStringLiteral("Retry"), [container, tickets, show] { spawn(retryTickets(container, tickets, show)); }},
          {QStringLiteral("Mark as sent"),
           [container, tickets, show] { spawn(markTicketsSent(container, tickets, show)); }}};
}

}  // namespace

ShowKotNotice kotNoticesInAppBar() {
  return [](KotNotice notice) {
    showAppSnackBar(notice.message, notice.colour, notice.duration, std::move(notice.actions));
  };
}

// The failure is thrown again only to sort it by type, so it must not be null. For KotNotConfirmed
// the ticket already exists: "Retry" then works on its id and `again` is not used, as running the
// whole step again could make a second ticket. The empty catch lets every other failure go on to
// the general notice below.
KotNotice kotFailureNotice(ProviderContainer* container, std::exception_ptr failure, const QString& prefix,
                           std::function<void()> again, ShowKotNotice show, bool wholeReason) {
  try {
    std::rethrow_exception(failure);
  } catch (const KotNotConfirmed& unsure) {
    return unsureNotice(container,
                        QStringLiteral("KOT #%1 not confirmed: %2").arg(unsure.kotNo()).arg(QString::fromStdString(unsure.what())),
                        {{unsure.ticketId(), unsure.kotNo()}}, std::move(show));
  } catch (...) {
  }
  const QString reason = wholeReason ? errorText(failure) : tableActionErrorText(failure);
  KotNotice notice{.message = prefix + reason, .colour = kTableActionOrange, .duration = kFailureShownFor};
  // Without `again` the notice has no button and only tells the reason.
  if (again) notice.actions.push_back({QStringLiteral("Retry"), std::move(again)});
  return notice;
}

KotNotice unconfirmedKotsNotice(ProviderContainer* container, const std::vector<KotTicket>& tickets,
                                ShowKotNotice show) {
  std::vector<UnsureTicket> unsure;
  for (const KotTicket& ticket : tickets) unsure.push_back({ticket.id, ticket.kotNo});
  QString message = numbersText(unsure) + QStringLiteral(" may not have printed");
  // A table is named only when there is one ticket with a label that is not empty; with several,
  // one table's name would not fit them all.
  if (tickets.size() == 1 && tickets.front().tableLabel && !tickets.front().tableLabel->isEmpty()) {
    message += QStringLiteral(" (%1)").arg(*tickets.front().tableLabel);
  }
  return unsureNotice(container, message, std::move(unsure), std::move(show));
}

}  // namespace morvado
