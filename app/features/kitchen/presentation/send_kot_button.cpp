/*
 * Sends the register's order to the kitchen when the button is pressed and reports the outcome on
 * the button's own screen. Changes to the cart, the KOT setting or the language run refresh, which
 * sets the tooltip and visibility again. A press starts send as a separate task, which prints the
 * counter cart or sends the selected table's changes, and turns a failure into a notice that can
 * start send again.
 */
#include "features/kitchen/presentation/send_kot_button.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/utils/subscription.h"
#include "core/utils/clock.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/screen_snack_bars.h"
#include "features/billing/data/billing_controller.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

// The callbacks capture `this`, so each subscription is tied to the button's lifetime. The closing
// refresh sets the first state without waiting for a change.
SendKotButton::SendKotButton(ProviderContainer& container, QWidget* parent)
    : QPushButton(QStringLiteral("KOT"), parent), container_(container) {
  setObjectName(QStringLiteral("sendKotButton"));
  setIcon(
      materialIcon(QStringLiteral("restaurant_menu"), 16, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  setAutoDefault(false);  // a scanner's Enter never sends a KOT
  auto refreshed = [this](const auto&) { refresh(); };
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(kotEnabledProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(appLanguageProvider, refreshed));
  connect(this, &QPushButton::clicked, this, [this] { spawn(send(this, &container_)); });
  refresh();
}

void SendKotButton::refresh() {
  setToolTip(AppStrings::t(container_.read(appLanguageProvider), QStringLiteral("send_kot")));
  setVisible(container_.read(kotEnabledProvider) && !container_.read(billingControllerProvider).items.empty());
}

namespace {

constexpr std::chrono::seconds kSentShownFor{3};

// Told on the button's own screen, behind what it shows already, while the button is there.
ShowKotNotice onScreenOf(QPointer<SendKotButton> button, std::shared_ptr<Clock> clock) {
  return [button, clock](KotNotice notice) {
    if (!button) return;
    ScreenSnackBars::of(button, clock)
        ->show(notice.message, notice.colour, notice.duration, std::move(notice.actions));
  };
}

}  // namespace

// Static and given a QPointer because the button may be destroyed while the printer is awaited:
// the sending goes on and only the notice is dropped. The container is a plain pointer and must
// outlive the task. Cart, table and staff name are read before the first wait, so choosing another
// table meanwhile does not redirect this KOT.
Task<void> SendKotButton::send(QPointer<SendKotButton> button, ProviderContainer* container) {
  const BillingState cart = container->read(billingControllerProvider);
  const std::optional<DiningTable> table = container->read(selectedBillingTableProvider);
  const std::optional<QString> staff = currentStaffName(*container);
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  const ShowKotNotice show = onScreenOf(button, container->read(clockProvider));
  try {
    // Without a table there is no record of earlier KOTs to compare with, so the cart's lines are
    // all printed and a number always comes back.
    if (!table) {
      const std::int64_t kot = co_await tables->printKot(cart.items, cart.orderType, staff);
      show({.message = QStringLiteral("KOT #%1 sent to kitchen printer").arg(kot),
            .colour = kTableActionGreen,
            .duration = kSentShownFor});
      co_return;
    }
    // An empty result is not a failure: the table had no changes to send.
    const std::optional<std::int64_t> kot = co_await tables->sendKot(table->id, staff);
    if (kot) {
      show({.message = QStringLiteral("KOT #%1 sent — %2").arg(QString::number(*kot), table->name),
            .colour = kTableActionGreen,
            .duration = kSentShownFor});
    } else {
      show({.message = QStringLiteral("Nothing new to send — the kitchen has every item"),
            .colour = kTableActionPlain,
            .duration = kSentShownFor});
    }
  } catch (...) {
    // The whole reason, as the printer gave it; nothing was recorded, so "Retry" sends it again.
    show(kotFailureNotice(
        container, std::current_exception(), QStringLiteral("KOT failed: "),
        [button, container] {
          // This starts from the beginning and reads the cart and the selected table again, so it
          // acts on what they hold when "Retry" is pressed.
          if (button) spawn(send(button, container));
        },
        show, /*wholeReason=*/true));
  }
}

}  // namespace morvado
