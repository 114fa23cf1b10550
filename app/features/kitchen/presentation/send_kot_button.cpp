#include "features/kitchen/presentation/send_kot_button.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/logging/error_text.h"
#include "core/utils/subscription.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/billing_controller.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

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

Task<void> SendKotButton::send(QPointer<SendKotButton> button, ProviderContainer* container) {
  const BillingState cart = container->read(billingControllerProvider);
  const std::optional<DiningTable> table = container->read(selectedBillingTableProvider);
  const std::optional<QString> staff = currentStaffName(*container);
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  try {
    if (!table) {
      const std::int64_t kot = co_await tables->printKot(cart.items, cart.orderType, staff);
      if (button) showTableActionMessage(QStringLiteral("KOT #%1 sent to kitchen printer").arg(kot), kTableActionGreen);
      co_return;
    }
    const std::optional<std::int64_t> kot = co_await tables->sendKot(table->id, staff);
    if (!button) co_return;
    if (kot) {
      showTableActionMessage(QStringLiteral("KOT #%1 sent — %2").arg(QString::number(*kot), table->name),
                             kTableActionGreen);
    } else {
      showTableActionMessage(QStringLiteral("Nothing new to send — the kitchen has every item"));
    }
  } catch (...) {
    // The whole reason, as the printer gave it; nothing was recorded, so "Retry" sends it again.
    if (button) {
      showTableActionFailure(QStringLiteral("KOT failed: ") + errorText(std::current_exception()),
                             [button, container] {
                               if (button) spawn(send(button, container));
                             });
    }
  }
}

}  // namespace morvado
