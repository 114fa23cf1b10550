/*
 * Shows the kitchen ticket switches, the kitchen printer card and the two waiter phone links. A
 * toggle writes through its provider's notifier, and listeners on the providers call refresh(),
 * which sets the switches and the phone count from the current values. Turning the device into a
 * waiter phone runs in a fixed order: manager approval, confirmation, stopping the waiter server,
 * storing the mode.
 */
#include "features/waiter/presentation/kot_section.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/providers/core_providers.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/settings/presentation/settings_navigation.h"
#include "core/widgets/settings_tiles.h"
#include "features/kitchen/presentation/kitchen_printer_card.h"
#include "features/waiter/data/waiter_mode.h"
#include "features/waiter/data/waiter_server_notifier.h"

#include <QVBoxLayout>

namespace morvado {

namespace {

Task<bool> confirmWaiterPhone(QWidget* parent) {
  return askToConfirm(parent,
                      {.objectName = QStringLiteral("waiterPhoneDialog"),
                       .title = QStringLiteral("Use as a waiter phone?"),
                       .text = QStringLiteral("This device will connect to your main register and only take table "
                                              "orders. Your data here is kept; switch back anytime from the waiter "
                                              "screen menu."),
                       .confirm = QStringLiteral("Switch")});
}

}  // namespace

KotSection::KotSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  // Read once, with no listener, so the tiles keep the texts of this language until the section is
  // built again.
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  kot_ = new SwitchTile(QStringLiteral("receipt_long"), AppStrings::t(language, QStringLiteral("kot_enable")),
                        QStringLiteral("Shows Send KOT in the cart and enables kitchen printing."), this);
  column->addWidget(kot_);
  // The write is spawned because a slot cannot await it; the tile is set again from the provider
  // when its value changes.
  connect(kot_, &SwitchTile::toggled, this, [this](bool on) { spawn(container_.notifier(kotEnabledProvider)->setEnabled(on)); });

  // One parent for all KOT options, so refresh() shows or hides them with a single call.
  options_ = new QWidget(this);
  auto* options = new QVBoxLayout(options_);
  options->setContentsMargins(0, 0, 0, 0);
  onCheckout_ = new SwitchTile(QString(), AppStrings::t(language, QStringLiteral("kot_auto")),
                               QStringLiteral("Prints a kitchen ticket right after the bill, with the same bill number "
                                              "(separate cut)."),
                               options_);
  perRound_ = new SwitchTile(QString(), QStringLiteral("Print KOT per table round"),
                             QStringLiteral("When you switch away from a table with new items, print a KOT for only what "
                                            "was added since the last KOT."),
                             options_);
  options->addWidget(onCheckout_);
  options->addWidget(perRound_);
  options->addWidget(new Divider(options_));
  kitchenPrinter_ = new KitchenPrinterCard(container_, options_);
  options->addWidget(kitchenPrinter_);
  column->addWidget(options_);
  connect(onCheckout_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(kotPrintOnCheckoutProvider)->setEnabled(on)); });
  connect(perRound_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(kotPerTableRoundProvider)->set(on)); });

  column->addWidget(new Divider(this));
  waiterPhones_ = new LinkTile(QStringLiteral("room_service"), QStringLiteral("Waiter phones"),
                               QStringLiteral("Let waiters take table orders on their phones; KOT prints here."), this);
  useAsWaiter_ = new LinkTile(QStringLiteral("smartphone"), QStringLiteral("Use this device as a waiter phone"),
                              QStringLiteral("Take orders for another Morvado register. Billing on this device stops "
                                             "until you switch back."),
                              this);
  column->addWidget(waiterPhones_);
  column->addWidget(useAsWaiter_);
  connect(waiterPhones_, &OptionTile::clicked, this, [this] { pushSettingsPage(container_, QStringLiteral("/waiter-devices")); });
  connect(useAsWaiter_, &OptionTile::clicked, this, [this] {
    // Without approval neither the dialog nor the switch begins. The task gets a QPointer because
    // the section may be destroyed while the dialog is open.
    if (managerApproves(container_)) spawn(switchToWaiterPhone(QPointer(this), &container_));
  });

  // Sets the tiles once by hand, so the first display does not depend on a listener being called.
  refresh();
  // The callbacks capture this, so each subscription has to end with the widget; one that outlived
  // it would call refresh() on a destroyed section.
  keepUntilDestroyed(this, container_.listen(kotEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kotPrintOnCheckoutProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kotPerTableRoundProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(waiterServerProvider, [this](const WaiterServerState&) { refresh(); }));
}

// isHidden() tells whether the options themselves were hidden, so the answer also holds while the
// section or its window is not on screen, where isVisible() would be false.
bool KotSection::showsKotOptions() const { return !options_->isHidden(); }

// Reads every value afresh instead of taking the one a listener was handed, so the same function
// serves all four listeners and the constructor.
void KotSection::refresh() {
  const bool kot = container_.read(kotEnabledProvider);
  kot_->setChecked(kot);
  options_->setVisible(kot);
  onCheckout_->setChecked(container_.read(kotPrintOnCheckoutProvider));
  perRound_->setChecked(container_.read(kotPerTableRoundProvider));
  const WaiterServerState server = container_.read(waiterServerProvider);
  // Goes by the owner's switch, not by whether the listener is bound: with 3 devices stored the
  // tile says 3 paired even while running is false. Devices still waiting for approval are in that
  // count too.
  waiterPhones_->setSubtitle(server.enabled
                                 ? QStringLiteral("On · %1 phone(s) paired").arg(server.devices.size())
                                 : QStringLiteral("Let waiters take table orders on their phones; KOT prints here."));
}

// Static, with the container passed separately, so the steps after the dialog need nothing from
// the section.
Task<void> KotSection::switchToWaiterPhone(QPointer<KotSection> self, ProviderContainer* container) {
  const bool confirmed = co_await confirmWaiterPhone(self);
  // A section destroyed during the dialog cancels the switch even when it was confirmed. From here
  // on self is not used, so closing the page while the server stops does not interrupt the change.
  if (!confirmed || !self) co_return;
  // The mode is stored only once this register's server has stopped.
  co_await container->notifier(waiterServerProvider)->stop();
  // Reached only when stop() ended normally; an exception from it leaves the stored mode as it
  // was.
  co_await WaiterMode::set(container->read(preferencesProvider), true);
}

}  // namespace morvado
