#include "features/waiter/presentation/waiter_server_watcher.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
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
  WaiterServerState previous;
};

void promptNewDevices(ProviderContainer& container, const QPointer<QWidget>& shell, WatcherState& watcher,
                      const WaiterServerState& state) {
  for (const WaiterDevice& device : state.devices) {
    if (device.approved || watcher.prompted.count(device.tokenHash)) continue;
    watcher.prompted.insert(device.tokenHash);
    if (!shell) return;
    auto* dialog = new WaiterApprovalDialog(container, device, shell->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
  }
}

void reportNewOrder(const QPointer<QWidget>& shell, const WatcherState& watcher, const WaiterServerState& state) {
  if (state.recent.empty()) return;
  const WaiterOrderEvent& newest = state.recent.front();
  if (!watcher.previous.recent.empty() && watcher.previous.recent.front().sequence == newest.sequence) return;
  QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
  if (!shell || !messenger) return;
  const bool failed = newest.kot == KotOutcome::failed;
  messenger->show(waiterOrderMessage(newest), failed ? kFailedKot : QColor(), failed ? 10s : 4s);
  SnackBar* bar = messenger->current();
  if (bar == nullptr) return;
  bar->setLeadingIcon(failed ? QStringLiteral("print_disabled") : QStringLiteral("room_service"), 20);
  if (shell->window()->width() > 600) bar->setMaxWidth(440);
  messenger->place();
}

}  // namespace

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
