/*
 * Builds the customer and loyalty settings and keeps them in step with the stored values. A switch
 * or dialog writes through a provider's notifier, and the change comes back through a listener
 * that calls refresh(), which redraws everything from the container. The loyalty part sits inside
 * the module body and the two rates inside their own holder, so hiding an outer part takes the
 * inner ones with it. The widgets must all exist before the first refresh(), which uses them
 * without null checks.
 */
#include "features/settings/presentation/customers_section.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/loyalty_settings.h"
#include "features/settings/presentation/number_entry_dialog.h"
#include "features/settings/presentation/settings_navigation.h"
#include "core/widgets/settings_tiles.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Runs as a coroutine that outlives the click that started it, so the guarded widget pointer and
// the label are taken by value. The container and the provider are plain pointers and must stay
// alive until the dialog is answered. The template lets both rate tiles share one flow.
template <class P>
Task<void> editRate(QPointer<QWidget> screen, ProviderContainer* container, const P* provider, QString label) {
  // The stored rate is read when the tile is clicked, so the dialog opens with the current number.
  const std::optional<double> number = co_await askPositiveNumber(screen, label, container->read(*provider));
  // The number is empty after Cancel or an entry that is not above 0, and the stored rate then
  // stays as it was. The screen pointer turns null if the section is destroyed while the dialog is
  // open, and nothing is saved then either.
  if (number && screen) co_await container->notifier(*provider)->set(*number);
}

}  // namespace

CustomersSection::CustomersSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  module_ = new SwitchTile(QStringLiteral("people"), QStringLiteral("Customer database"),
                           QStringLiteral("Manage profiles, purchase history, and link customers at checkout."), this);
  column->addWidget(module_);
  connect(module_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(customerModuleEnabledProvider)->setEnabled(on)); });

  moduleBody_ = new QWidget(this);
  auto* body = new QVBoxLayout(moduleBody_);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(new Divider(moduleBody_));
  auto* tracking = new SwitchTile(QStringLiteral("loyalty"), QStringLiteral("Loyalty & visit tracking"),
                                  QStringLiteral("Lifetime spend and visit counts update automatically when a customer "
                                                 "is linked to a bill."),
                                  moduleBody_);
  // This tile only informs: its toggle is hidden and no handler is connected to it.
  tracking->toggle()->hide();
  body->addWidget(tracking);
  auto* open = new QPushButton(QStringLiteral("Open customer database"), moduleBody_);
  setButtonKind(open, ButtonKind::outlined);
  body->addWidget(open);
  connect(open, &QPushButton::clicked, this, [this] { goToSettingsPage(container_, QStringLiteral("/customers")); });

  loyalty_ = new SwitchTile(QString(), QStringLiteral("Loyalty points"),
                            QStringLiteral("Customers earn points on every bill and can redeem them as a discount at checkout."),
                            moduleBody_);
  body->addWidget(loyalty_);
  connect(loyalty_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(loyaltyEnabledProvider)->set(on)); });
  rates_ = new QWidget(moduleBody_);
  auto* rates = new QVBoxLayout(rates_);
  rates->setContentsMargins(0, 0, 0, 0);
  earnRate_ = new LinkTile(QStringLiteral("edit"), QStringLiteral("Earn rate"), QString(), rates_);
  redeemValue_ = new LinkTile(QStringLiteral("edit"), QStringLiteral("Redeem value"), QString(), rates_);
  rates->addWidget(earnRate_);
  rates->addWidget(redeemValue_);
  body->addWidget(rates_);
  column->addWidget(moduleBody_);
  connect(earnRate_, &OptionTile::clicked, this, [this] {
    spawn(editRate(QPointer<QWidget>(this), &container_, &loyaltySpendPerPointProvider, QStringLiteral("Spend per point")));
  });
  connect(redeemValue_, &OptionTile::clicked, this, [this] {
    spawn(editRate(QPointer<QWidget>(this), &container_, &loyaltyPointValueProvider, QStringLiteral("Value of 1 point")));
  });

  refresh();
  // The listeners ignore the value they are handed and reread all settings, so one refresh()
  // serves every source. Currency is among them because both rate subtitles show its symbol.
  keepUntilDestroyed(this, container_.listen(customerModuleEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(loyaltyEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(loyaltySpendPerPointProvider, [this](double) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(loyaltyPointValueProvider, [this](double) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencyProvider, [this](const QString&) { refresh(); }));
}

// Asks for the explicit hidden flag, not isVisible(), which would also be false while the window
// itself is not shown.
bool CustomersSection::showsModuleBody() const { return !moduleBody_->isHidden(); }

void CustomersSection::refresh() {
  const bool module = container_.read(customerModuleEnabledProvider);
  const bool loyalty = container_.read(loyaltyEnabledProvider);
  const QString symbol = container_.read(currencyProvider);
  module_->setChecked(module);
  moduleBody_->setVisible(module);
  loyalty_->setChecked(loyalty);
  // The rates keep their own flag, so with the module off and loyalty on they stay hidden with the
  // body and reappear with it.
  rates_->setVisible(loyalty);
  // With the symbol $ and a stored 100 this reads "1 point for every $100 spent"; 12.5 would show
  // as $12.50.
  earnRate_->setSubtitle(QStringLiteral("1 point for every ") + symbol +
                         formatSettingNumber(container_.read(loyaltySpendPerPointProvider)) + QStringLiteral(" spent"));
  // Two decimals in every case, unlike the earn rate: a stored 0.5 reads "0.50 off" and 1 reads
  // "1.00 off".
  redeemValue_->setSubtitle(QStringLiteral("1 point = ") + symbol +
                            QString::number(container_.read(loyaltyPointValueProvider), 'f', 2) + QStringLiteral(" off"));
}

}  // namespace morvado
