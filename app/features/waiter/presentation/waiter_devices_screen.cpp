/*
 * Joins the waiter devices view to the app's providers. The view's signals become notifier calls
 * or a route, and data comes back through provider listeners that ask for a redraw. Redraws go
 * through scheduleRefresh(), which spaces them out, to refresh(), which gathers a complete set of
 * inputs and hands it to the view. The button handlers leave the view alone: they change state and
 * let the listeners follow.
 */
#include "features/waiter/presentation/waiter_devices_screen.h"

#include "core/router/go_router_provider.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/presentation/hardware_routes.h"
#include "features/settings/data/table_management_settings.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "features/waiter/data/waiter_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kColumnWidth = 720;

const ShotRegistration kWaiterDevicesShot{"waiter-devices", [](ProviderContainer& container) -> QWidget* {
  return new WaiterDevicesScreen(container);
}};

// Holds its arguments by value because it goes on after the click that spawned it has returned.
// The screen may be closed while the PIN is awaited, so the weak pointer is tested again before
// the container is used, and the approval is dropped if the screen has gone.
Task<void> allowFromScreen(QPointer<WaiterDevicesScreen> screen, ProviderContainer* container, QString tokenHash) {
  const bool approved = co_await managerApprovesWithPin(screen.data(), container);
  if (!approved || !screen) co_return;
  co_await container->notifier(waiterServerProvider)->approve(tokenHash);
}

}  // namespace

QWidget* waiterDevicesPage(QWidget* content, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Waiter phones"), page);
  setTextStyle(title, TextStyle::titleLarge);
  title->setContentsMargins(16, 10, 16, 10);
  outer->addWidget(title);
  auto* column = new QWidget;
  auto* centring = new QHBoxLayout(column);
  centring->setContentsMargins(16, 8, 16, 24);
  content->setMaximumWidth(kColumnWidth);
  // With a width cap and no horizontal alignment, the content sits in the middle of any spare
  // room: a column 1000 wide leaves 968 inside its margins, so 124 stays free on each side of the
  // 720.
  centring->addWidget(content, 1, Qt::AlignTop);
  auto* scroll = new DampedScrollView(column, 80, nullptr, page);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);
  return page;
}

WaiterDevicesScreen::WaiterDevicesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), view_(new WaiterDevicesView) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(waiterDevicesPage(view_, this));

  // The notifier is looked up at each press, so no handler keeps hold of one.
  auto server = [this] { return container_.notifier(waiterServerProvider); };
  connect(view_, &WaiterDevicesView::serviceToggled, this, [server](bool on) { spawn(server()->setEnabled(on)); });
  connect(view_, &WaiterDevicesView::tryAgainPressed, this, [server] { spawn(server()->start()); });
  connect(view_, &WaiterDevicesView::refreshAddressPressed, this, [server] { spawn(server()->refreshAddresses()); });
  connect(view_, &WaiterDevicesView::newCodePressed, this, [server] { spawn(server()->regenerateCode()); });
  connect(view_, &WaiterDevicesView::removePressed, this,
          [server](const QString& tokenHash) { spawn(server()->revoke(tokenHash)); });
  connect(view_, &WaiterDevicesView::allowPressed, this, [this](const QString& tokenHash) {
    spawn(allowFromScreen(QPointer(this), &container_, tokenHash));
  });
  connect(view_, &WaiterDevicesView::turnOnTablesPressed, this,
          [this] { spawn(container_.notifier(tableManagementEnabledProvider)->setEnabled(true)); });
  connect(view_, &WaiterDevicesView::connectPrinterPressed, this,
          [this] { container_.read(goRouterProvider)->push(printerSettingsLocation()); });
  connect(view_, &WaiterDevicesView::printKotToggled, this,
          [this](bool on) { spawn(container_.notifier(waiterPrintKotProvider)->set(on)); });

  const auto redraw = [this](const auto&) { scheduleRefresh(); };
  keepUntilDestroyed(this, container_.listen(waiterServerProvider, redraw));
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, redraw));
  keepUntilDestroyed(this, container_.listen(printerStatusProvider, redraw));
  keepUntilDestroyed(this, container_.listen(waiterPrintKotProvider, redraw));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, redraw));
  // The first drawing is made directly, without waiting for a change.
  refresh();
}

// Changes come in bursts (phones pairing, orders, the times devices were seen): the
// page follows within a quarter of a second, and draws once for all that came meanwhile.
void WaiterDevicesScreen::scheduleRefresh() {
  if (pendingRefresh_.active()) return;
  const std::shared_ptr<Clock> clock = container_.read(clockProvider);
  const qint64 since = clock->nowMillis() - lastRefreshMillis_;
  // A change 100 ms after the last drawing waits 150 ms; one after 400 ms gives -150, clamped to
  // 0, and is drawn at once. The upper limit keeps the wait at 250 ms should the clock have gone
  // back.
  const auto wait =
      std::chrono::milliseconds(std::clamp<qint64>(kRedrawEvery.count() - since, 0, kRedrawEvery.count()));
  if (wait.count() == 0) {
    // No timer runs in this branch, so a subscription that does nothing marks the refresh as
    // pending. Further changes in the same burst then return early until the queued call runs.
    pendingRefresh_ = Subscription([] {});
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    return;
  }
  pendingRefresh_ = clock->singleShot(wait, [this] { refresh(); });
}

void WaiterDevicesScreen::refresh() {
  // Cleared first, so that a change arriving from here on can book the next drawing.
  pendingRefresh_ = {};
  lastRefreshMillis_ = container_.read(clockProvider)->nowMillis();
  auto server = container_.notifier(waiterServerProvider);
  // Until the server has a bound port, the configured HTTP port is used.
  view_->present({.server = server->state(),
               .port = server->boundPort().value_or(container_.read(waiterServerBindingProvider).httpPort),
               .tableManagement = container_.read(tableManagementVisibleProvider),
               .printerConnected = container_.read(printerStatusProvider).connected,
               .printKot = container_.read(waiterPrintKotProvider),
               .now = container_.read(clockProvider)->now()});
}

}  // namespace morvado
