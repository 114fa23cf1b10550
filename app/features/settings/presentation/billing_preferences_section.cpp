/*
 * Builds the billing preferences and keeps them in step with two stored values, the instant bill
 * flag and the shop profile's quick checkout mode. A click only asks a notifier to store a change.
 * The listeners then call refresh(), which reads both values again and sets the switch and the
 * option tiles, so changes made elsewhere show up here too.
 */
#include "features/settings/presentation/billing_preferences_section.h"

#include "core/providers/instant_bill_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_sections.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

// One row of the quick checkout list: the mode to store and the icon and texts of its tile.
struct CheckoutChoice {
  QuickCheckoutMode mode;
  const char* icon;
  const char* title;
  const char* subtitle;
};

// The tiles appear in this order. Titles and subtitles hold characters outside Latin-1, such as
// the dash, so they are read as UTF-8; the icon names are plain ASCII.
const CheckoutChoice kCheckoutChoices[] = {
    {QuickCheckoutMode::askPayment, "payments", "Ask Payment Method", "Show the payment selection screen (Cash / Card / UPI)"},
    {QuickCheckoutMode::directCash, "payments", "Instant – Cash", "Save & print as Cash with one tap (F9)"},
    {QuickCheckoutMode::directCard, "credit_card", "Instant – Card", "Save & print as Card with one tap (F9)"},
    {QuickCheckoutMode::directUpi, "qr_code", "Instant – UPI", "Shows a UPI QR with the amount, then saves & prints (F9)"},
    {QuickCheckoutMode::directPrint, "print", "Direct Print", "Save bill as Cash & print immediately — no screen opens"},
};

}  // namespace

BillingPreferencesSection::BillingPreferencesSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  instantBill_ = new SwitchTile(QStringLiteral("bolt"), QStringLiteral("Instant Bill Mode"),
                                QStringLiteral("Skip the full checkout screen — save and print when you tap Quick pay in the cart."),
                                this);
  column->addWidget(instantBill_);
  // The switch only asks for a flip; the stored flag decides what it shows.
  connect(instantBill_, &SwitchTile::toggled, this, [this](bool) {
    spawn(container_.notifier(instantBillProvider)->toggle());
    // If the flag hasn't changed by the time spawn() returns, the switch goes back to the old
    // state here, and the listener below sets the new one once it is stored.
    instantBill_->setChecked(container_.read(instantBillProvider));
  });

  column->addWidget(new Divider(this));
  auto* heading = new QHBoxLayout;
  heading->addWidget(sectionHeading(QStringLiteral("Quick Checkout Mode"), this));
  auto* badge = new QLabel(QStringLiteral("F9 shortcut"), this);
  badge->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 6px; padding: 1px 6px; font-size: 11px;"));
  heading->addWidget(badge);
  heading->addStretch();
  column->addLayout(heading);
  column->addWidget(
      sectionNote(QStringLiteral("Controls what the big checkout button (and F9 shortcut) does in the billing screen."), this));
  for (const CheckoutChoice& choice : kCheckoutChoices) {
    auto* tile = new OptionTile(QString::fromLatin1(choice.icon), QString::fromUtf8(choice.title),
                                QString::fromUtf8(choice.subtitle), this);
    // checkoutChoice() looks tiles up with at(), which throws for a mode that has no row in the
    // table.
    choices_[choice.mode] = tile;
    column->addWidget(tile);
    // The mode is captured by value because the handler runs long after the loop. The tile isn't
    // marked here; that follows from the profile change.
    connect(tile, &OptionTile::clicked, this, [this, mode = choice.mode] {
      spawn(container_.notifier(shopProfileProvider)->saveChanges({.quickCheckoutMode = mode}));
    });
  }

  column->addWidget(new Divider(this));
  // The archive block comes from a registry and may be absent: a null result simply adds nothing
  // below the divider.
  if (QWidget* archive = container_.read(settingsSectionsProvider).build(settings_section::billArchive, container_, this)) {
    column->addWidget(archive);
  }

  // Sets the first state by hand, without waiting for a change to reach the listeners.
  refresh();
  // The callbacks capture this, so the subscriptions are tied to the widget's lifetime.
  keepUntilDestroyed(this, container_.listen(instantBillProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
}

void BillingPreferencesSection::refresh() {
  instantBill_->setChecked(container_.read(instantBillProvider));
  const QuickCheckoutMode mode = container_.read(shopProfileProvider).quickCheckoutMode;
  // Sets every tile, not just the chosen one, so the earlier mark is cleared: with directCard
  // stored, only "Instant – Card" stays marked.
  for (const auto& [choice, tile] : choices_) tile->setMarked(choice == mode);
}

}  // namespace morvado
