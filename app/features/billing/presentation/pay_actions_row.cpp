#include "features/billing/presentation/pay_actions_row.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/payment_mode.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/settings/data/indian_region.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kRowHeight = 38;

QPushButton* payButton(const QString& icon, const QString& label, const QString& keyCap, const QString& tooltip,
                       bool primary, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(primary ? QStringLiteral("quickPayButton") : QStringLiteral("checkoutButton"));
  button->setToolTip(tooltip);
  button->setFixedHeight(kRowHeight);
  button->setCursor(Qt::PointingHandCursor);
  setButtonKind(button, primary ? ButtonKind::filled : ButtonKind::outlined);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);
  auto* glyph = new MaterialIcon(icon, 16, IconStyle::filled, button);
  glyph->setObjectName(QStringLiteral("payIcon"));
  auto* text = new QLabel(label, button);
  text->setObjectName(QStringLiteral("payLabel"));
  auto* cap = new QLabel(keyCap, button);
  cap->setObjectName(QStringLiteral("keyCap"));
  row->addStretch();
  row->addWidget(glyph);
  row->addWidget(text);
  row->addWidget(cap);
  row->addStretch();
  for (QWidget* part : {static_cast<QWidget*>(glyph), static_cast<QWidget*>(text), static_cast<QWidget*>(cap)}) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  return button;
}

Task<void> payQuickly(QPointer<QWidget> host, ProviderContainer* container, QString method) {
  if (!host) co_return;
  co_await performBillingQuickPay(host, *container, std::move(method));
}

Task<void> openCheckout(QPointer<QWidget> host, ProviderContainer* container) {
  if (!host) co_return;
  co_await openCheckoutPage(host, *container);
}

}  // namespace

QStringList offeredPaymentMethods(const std::optional<QStringList>& configured, const QString& country) {
  QStringList offered =
      configured ? *configured : QStringList{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};
  const bool hasUpi = std::any_of(offered.begin(), offered.end(),
                                  [](const QString& method) { return method.compare(QStringLiteral("upi"), Qt::CaseInsensitive) == 0; });
  if (isIndianRegion(country) && !hasUpi) offered.append(QStringLiteral("UPI"));
  return offered;
}

BillingPayActionsRow::BillingPayActionsRow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("payActionsRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  methods_ = new QComboBox(this);
  methods_->setObjectName(QStringLiteral("payMethod"));
  methods_->setFixedHeight(kRowHeight);
  methods_->setMaxVisibleItems(5);  // about 180 pixels of list
  methods_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  methods_->setMinimumContentsLength(4);
  quickPay_ = payButton(QStringLiteral("bolt"), QStringLiteral("Quick pay / print"), QStringLiteral("F9"),
                        QStringLiteral("Save & print with the selected payment method (F9)."), true, this);
  checkout_ = payButton(QStringLiteral("shopping_cart_checkout"), QStringLiteral("Checkout"), QStringLiteral("F12"),
                        QStringLiteral("Open full checkout: tender, change, receipt (F12)."), false, this);
  row->addWidget(methods_, 4);
  row->addWidget(quickPay_, 3);
  row->addWidget(checkout_, 3);

  connect(methods_, &QComboBox::activated, this, [this](int index) {
    container_.notifier(billingQuickPayMethodProvider)->set(methods_->itemText(index));
  });
  connect(quickPay_, &QPushButton::clicked, this, &BillingPayActionsRow::quickPay);
  connect(checkout_, &QPushButton::clicked, this, &BillingPayActionsRow::checkout);

  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(paymentMethodsProvider, [this](const AsyncValue<QStringList>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(billingQuickPayMethodProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { refresh(); }));
  refresh();
}

void BillingPayActionsRow::refresh() {
  const AsyncValue<QStringList>& configured = container_.read(paymentMethodsProvider);
  const QStringList offered =
      offeredPaymentMethods(configured.optionalValue(), container_.read(shopProfileProvider).country);
  const QString chosen = container_.read(billingQuickPayMethodProvider);
  {
    const QSignalBlocker quiet(methods_);
    methods_->clear();
    methods_->addItems(offered);
    const int shown = offered.indexOf(chosen);
    methods_->setCurrentIndex(shown >= 0 ? shown : 0);
  }
  if (!offered.contains(chosen) && !offered.isEmpty()) {
    // After this drawing, so the listeners are not changed under it.
    QTimer::singleShot(0, this, [this, offered] {
      container_.notifier(billingQuickPayMethodProvider)->set(matchPaymentMethodToList(offered, QStringLiteral("cash")));
    });
  }
  const BillingState& cart = container_.read(billingControllerProvider);
  const bool payable = !cart.items.empty() && !container_.notifier(billingControllerProvider)->changesRefused();
  quickPay_->setEnabled(payable);
  checkout_->setEnabled(payable);
  const QColor accent = AppTheme::primaryFor(container_.read(themeModeProvider));
  const QColor faded = QColor(accent.red(), accent.green(), accent.blue(), 89);
  quickPay_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }"
                                          " QPushButton:disabled { background: %2; }")
                               .arg(accent.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
  checkout_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                          " border-radius: 8px; } QPushButton:disabled { color: %2; border-color: %2; }")
                               .arg(accent.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
  for (QPushButton* button : {quickPay_, checkout_}) {
    const QColor ink = button == quickPay_ ? QColor(Qt::white) : (button->isEnabled() ? accent : faded);
    const QString color = ink.name(QColor::HexArgb);
    button->findChild<QLabel*>(QStringLiteral("payLabel"))
        ->setStyleSheet(QStringLiteral("font-weight: 600; background: transparent; color: %1;").arg(color));
    button->findChild<QLabel*>(QStringLiteral("keyCap"))
        ->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 700; border: 1px solid %1; border-radius: 3px;"
                                       " padding: 0 3px; background: transparent; color: %1;")
                            .arg(color));
    button->findChild<MaterialIcon*>()->setColor(ink);
  }
}

void BillingPayActionsRow::quickPay() {
  if (container_.notifier(billingControllerProvider)->changesRefused()) return;
  spawn(payQuickly(window(), &container_, container_.read(billingQuickPayMethodProvider)));
}

void BillingPayActionsRow::checkout() {
  if (container_.notifier(billingControllerProvider)->changesRefused()) return;
  spawn(openCheckout(window(), &container_));
}

}  // namespace morvado
