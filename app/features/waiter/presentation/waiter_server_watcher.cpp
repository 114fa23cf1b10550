/*
 * Listens to the waiter server's state and shows the counter what needs attention: one approval
 * dialog for devices not yet approved, and a snack bar for the newest order. Both checks run on
 * each state the listener receives and share one WatcherState that remembers what was asked and
 * seen before. How the KOT went decides the snack bar's wording, colour, icon, duration and
 * buttons. The snack bar can also be shown without the watcher, as the shot registered here does
 * with sample data.
 */
#include "features/waiter/presentation/waiter_server_watcher.h"

#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/snack_bar.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "features/waiter/presentation/waiter_approval_dialog.h"
#include "features/waiter/presentation/waiter_texts.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <set>

namespace morvado {

namespace {

using namespace std::chrono_literals;

const QColor kFailedKot{0xE5, 0x3E, 0x3E};

struct WatcherState {
  std::set<QString> prompted;  // devices asked about in this run
  // Becomes null by itself when the dialog is deleted, which tells promptNewDevices that no
  // question is open.
  QPointer<WaiterApprovalDialog> question;
  WaiterServerState previous;
};

// One question for every device waiting; a device is asked about once per run.
void promptNewDevices(ProviderContainer& container, const QPointer<QWidget>& shell, WatcherState& watcher,
                      const WaiterServerState& state) {
  std::vector<WaiterDevice> waiting;
  bool arrived = false;
  for (const WaiterDevice& device : state.devices) {
    if (device.approved) continue;
    // Say A was asked about and B now arrives. With the dialog still open, A stays in the list and
    // it shows A and B; with the dialog closed, A is skipped and a new one shows B alone.
    if (watcher.prompted.insert(device.tokenHash).second) {
      arrived = true;
    } else if (!watcher.question) {
      continue;  // asked about before, in a question the counter no longer has
    }
    waiting.push_back(device);
  }
  if (watcher.question) {
    // Passed on even when nobody new arrived, so devices approved elsewhere or gone drop out of
    // the open question. The list may be empty.
    watcher.question->setWaiting(std::move(waiting));
    return;
  }
  if (!arrived || !shell) return;
  auto* dialog = new WaiterApprovalDialog(container, shell->window());
  // Deletion on close is what clears watcher.question. Without it a closed dialog would keep
  // taking the updates and no new question would open.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setWaiting(std::move(waiting));
  watcher.question = dialog;
  // Returns at once, so the listener goes on to report orders while the question is open.
  dialog->open();
}

void reportNewOrder(ProviderContainer& container, const QPointer<QWidget>& shell, const WatcherState& watcher,
                    const WaiterServerState& state) {
  if (state.recent.empty()) return;
  const WaiterOrderEvent& newest = state.recent.front();
  // The front entry counts as the newest, and its sequence tells whether it was shown before. If
  // the front goes from 7 to 9 in one update, only 9 is announced; a change that touches just the
  // devices announces nothing.
  if (!watcher.previous.recent.empty() && watcher.previous.recent.front().sequence == newest.sequence) return;
  if (shell) showWaiterOrderSnackBar(container, shell, newest);
}

// The counter's two ways out for the ticket, as for a KOT of its own.
std::vector<SnackBarAction> unconfirmedKotActions(ProviderContainer& container, const WaiterOrderEvent& event) {
  // Read without a check, so the caller must make sure the ticket is there.
  const UnconfirmedKot& ticket = *event.unconfirmedKot;
  // Nothing is thrown: the exception only carries the ticket to kotFailureNotice, which supplies
  // the buttons.
  const std::exception_ptr unsure = std::make_exception_ptr(
      KotNotConfirmed(event.kotError.value_or(QString()).toStdString(), ticket.ticketId, ticket.kotNo));
  return kotFailureNotice(&container, unsure, QString(), {}, kotNoticesInAppBar()).actions;
}

// A page with the snack bar of a failed KOT over it, as the shell shows it.
Task<void> showShotOrder(ProviderContainer* container, QPointer<QWidget> page) {
  if (page) {
    showWaiterOrderSnackBar(*container, page, {.table = QStringLiteral("Table 4"), .waiter = QStringLiteral("Ravi"), .itemCount = 3,
                                   .kot = KotOutcome::failed, .kotError = QStringLiteral("printer offline")});
  }
  co_return;
}

const ShotRegistration kWaiterOrderSnackBarShot{"waiter-order-snack-bar", [](ProviderContainer& container,
                                                                             const ShotOptions&) {
  auto* page = new QWidget;
  SnackBarMessenger::install(page, container.read(clockProvider));
  // The snack bar is shown later, when this function is called, so the page is held weakly and the
  // task does nothing if it has gone.
  return ShotSubject{page, [container = &container, page = QPointer(page)] { return showShotOrder(container, page); }};
}};

}  // namespace

void showWaiterOrderSnackBar(ProviderContainer& container, QWidget* shell, const WaiterOrderEvent& event) {
  QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
  if (!messenger) return;
  const bool failed = event.kot == KotOutcome::failed;
  // The ticket is required as well, because the buttons are built from it.
  const bool unsure = event.kot == KotOutcome::unconfirmed && event.unconfirmedKot;
  if (unsure) {
    // Until a person answers it: only they can say whether the kitchen has it.
    messenger->showUntilClosed(waiterOrderMessage(event), kTableActionOrange);
  } else {
    messenger->show(waiterOrderMessage(event), failed ? kFailedKot : QColor(), failed ? 10s : 4s);
  }
  SnackBar* bar = messenger->current();
  if (bar == nullptr) return;
  if (unsure) {
    for (SnackBarAction& action : unconfirmedKotActions(container, event)) {
      bar->addAction(action.label, std::move(action.onPressed));
    }
  }
  bar->setLeadingIcon(failed || unsure ? QStringLiteral("print_disabled") : QStringLiteral("room_service"), 20);
  // Capped only in windows wider than 600 pixels. The shell is used unchecked here; both callers
  // above test it first.
  if (shell->window()->width() > 600) bar->setMaxWidth(440);
  // Comes last, once the buttons, icon and width that decide the bar's size are set.
  messenger->place();
}

QString waiterOrderMessage(const WaiterOrderEvent& event) {
  // All three values are filled in by one arg call, so a table name that contains %2 is not itself
  // replaced.
  const QString head =
      QStringLiteral("%1: %2 items from %3").arg(event.table, waiterItemCountText(event.itemCount), event.waiter);
  if (event.kot == KotOutcome::unconfirmed) {
    // Ticket 12 gives "KOT #12 not confirmed"; without a ticket the number is left out.
    const QString number = event.unconfirmedKot ? QStringLiteral(" #%1").arg(event.unconfirmedKot->kotNo) : QString();
    return head + QStringLiteral(". KOT") + number + QStringLiteral(" not confirmed — ") + event.kotError.value_or(QString());
  }
  // Any outcome other than unconfirmed or failed reads as sent.
  if (event.kot != KotOutcome::failed) return head + QStringLiteral(" · KOT sent");
  return head + QStringLiteral(". KOT not printed — ") + event.kotError.value_or(QStringLiteral("printer offline"));
}

void startWaiterServerWatcher(ProviderContainer& container, QWidget* shell) {
  auto server = container.notifier(waiterServerProvider);
  spawn(server->startIfEnabled());
  auto watcher = std::make_shared<WatcherState>();
  // Orders already in the state at start are taken as seen. Waiting devices are not, so they are
  // asked about when the listener next receives a state.
  watcher->previous = server->state();
  QPointer<QWidget> host(shell);
  // The listener holds the container by reference, so the container must outlive the subscription
  // kept with the shell.
  keepUntilDestroyed(shell, container.listen(waiterServerProvider, [&container, host, watcher](const WaiterServerState& state) {
    promptNewDevices(container, host, *watcher, state);
    reportNewOrder(container, host, *watcher, state);
    // Must follow reportNewOrder; set earlier, the newest order would match itself and never be
    // shown.
    watcher->previous = state;
  }));
}

}  // namespace morvado
