#include "features/waiter/presentation/waiter_server_watcher.h"

#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/snack_bar.h"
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
    if (watcher.prompted.insert(device.tokenHash).second) {
      arrived = true;
    } else if (!watcher.question) {
      continue;  // asked about before, in a question the counter no longer has
    }
    waiting.push_back(device);
  }
  if (watcher.question) {
    watcher.question->setWaiting(std::move(waiting));
    return;
  }
  if (!arrived || !shell) return;
  auto* dialog = new WaiterApprovalDialog(container, shell->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setWaiting(std::move(waiting));
  watcher.question = dialog;
  dialog->open();
}

void reportNewOrder(const QPointer<QWidget>& shell, const WatcherState& watcher, const WaiterServerState& state) {
  if (state.recent.empty()) return;
  const WaiterOrderEvent& newest = state.recent.front();
  if (!watcher.previous.recent.empty() && watcher.previous.recent.front().sequence == newest.sequence) return;
  if (shell) showWaiterOrderSnackBar(shell, newest);
}

// A page with the snack bar of a failed KOT over it, as the shell shows it.
Task<void> showShotOrder(QPointer<QWidget> page) {
  if (page) {
    showWaiterOrderSnackBar(page, {.table = QStringLiteral("Table 4"), .waiter = QStringLiteral("Ravi"), .itemCount = 3,
                                   .kot = KotOutcome::failed, .kotError = QStringLiteral("printer offline")});
  }
  co_return;
}

const ShotRegistration kWaiterOrderSnackBarShot{"waiter-order-snack-bar", [](ProviderContainer& container,
                                                                             const ShotOptions&) {
  auto* page = new QWidget;
  SnackBarMessenger::install(page, container.read(clockProvider));
  return ShotSubject{page, [page = QPointer(page)] { return showShotOrder(page); }};
}};

}  // namespace

void showWaiterOrderSnackBar(QWidget* shell, const WaiterOrderEvent& event) {
  QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
  if (!messenger) return;
  const bool failed = event.kot == KotOutcome::failed;
  messenger->show(waiterOrderMessage(event), failed ? kFailedKot : QColor(), failed ? 10s : 4s);
  SnackBar* bar = messenger->current();
  if (bar == nullptr) return;
  bar->setLeadingIcon(failed ? QStringLiteral("print_disabled") : QStringLiteral("room_service"), 20);
  if (shell->window()->width() > 600) bar->setMaxWidth(440);
  messenger->place();
}

QString waiterOrderMessage(const WaiterOrderEvent& event) {
  const QString head =
      QStringLiteral("%1: %2 items from %3").arg(event.table, waiterItemCountText(event.itemCount), event.waiter);
  if (event.kot != KotOutcome::failed) return head + QStringLiteral(" · KOT sent");
  return head + QStringLiteral(". KOT not printed — ") + event.kotError.value_or(QStringLiteral("printer offline"));
}

void startWaiterServerWatcher(ProviderContainer& container, QWidget* shell) {
  auto server = container.notifier(waiterServerProvider);
  spawn(server->startIfEnabled());
  auto watcher = std::make_shared<WatcherState>();
  watcher->previous = server->state();
  QPointer<QWidget> host(shell);
  keepUntilDestroyed(shell, container.listen(waiterServerProvider, [&container, host, watcher](const WaiterServerState& state) {
    promptNewDevices(container, host, *watcher, state);
    reportNewOrder(host, *watcher, state);
    watcher->previous = state;
  }));
}

}  // namespace morvado
