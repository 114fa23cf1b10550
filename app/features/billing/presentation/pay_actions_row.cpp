#include "features/billing/presentation/pay_actions_row.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "domain/payment_mode.h"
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

constexpr int kPayRowHeight = 38;

// A pay button whose label and key cap shrink together when its share of the row is narrower than they are.
class PayButton : public QPushButton {
 public:
  PayButton(const QString& icon, const QString& label, const QString& keyCap, const QString& tooltip, bool primary,
            QWidget* parent)
      : QPushButton(parent) {
    setObjectName(primary ? QStringLiteral("quickPayButton") : QStringLiteral("checkoutButton"));
    setToolTip(tooltip);
    setFixedHeight(kPayRowHeight);
    setMinimumWidth(0);
    setCursor(Qt::PointingHandCursor);
    setButtonKind(this, primary ? ButtonKind::filled : ButtonKind::outlined);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(kSpacing);
    glyph_ = new MaterialIcon(icon, kIconSize, IconStyle::filled, this);
    glyph_->setObjectName(QStringLiteral("payIcon"));
    text_ = new QLabel(label, this);
    text_->setObjectName(QStringLiteral("payLabel"));
    cap_ = new QLabel(keyCap, this);
    cap_->setObjectName(QStringLiteral("keyCap"));
    row->addStretch();
    row->addWidget(glyph_);
    row->addWidget(text_);
    row->addWidget(cap_);
    row->addStretch();
    for (QWidget* part : {static_cast<QWidget*>(glyph_), static_cast<QWidget*>(text_), static_cast<QWidget*>(cap_)}) {
      part->setAttribute(Qt::WA_TransparentForMouseEvents);
      part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      row->setAlignment(part, Qt::AlignVCenter);
    }
    glyph_->setFixedSize(kIconSize, kIconSize);
  }

  void setInk(const QColor& ink) {
    ink_ = ink;
    glyph_->setColor(ink);
    restyle();
  }
  QSize minimumSizeHint() const override { return {0, kPayRowHeight}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    restyle();
  }

 private:
  static constexpr int kInset = 8;
  static constexpr int kSpacing = 4;
  static constexpr int kIconSize = 16;
  static constexpr int kLabelPixels = 14;
  static constexpr int kCapPixels = 10;
  static constexpr int kCapExtra = 8;  // its padding and border
  static constexpr int kSlack = 20;    // the button's own frame and padding

  void restyle() {
    QFont labelFont = font();
    labelFont.setPixelSize(kLabelPixels);
    labelFont.setWeight(QFont::DemiBold);
    QFont capFont = font();
    capFont.setPixelSize(kCapPixels);
    capFont.setBold(true);
    const int fixed = 2 * kInset + 2 * kSpacing + kIconSize + kCapExtra + kSlack;
    const int texts = QFontMetrics(labelFont).horizontalAdvance(text_->text()) +
                      QFontMetrics(capFont).horizontalAdvance(cap_->text());
    const double scale = width() > fixed ? std::min(1.0, double(width() - fixed) / texts) : 1.0;
    const int labelPixels = std::max(7, static_cast<int>(kLabelPixels * scale));
    const int capPixels = std::max(6, static_cast<int>(kCapPixels * scale));
    if (labelPixels == shownLabelPixels_ && ink_ == shownInk_) return;
    shownLabelPixels_ = labelPixels;
    shownInk_ = ink_;
    labelFont.setPixelSize(labelPixels);
    capFont.setPixelSize(capPixels);
    text_->setFixedWidth(QFontMetrics(labelFont).horizontalAdvance(text_->text()) + 2);
    cap_->setFixedWidth(QFontMetrics(capFont).horizontalAdvance(cap_->text()) + kCapExtra);
    const QString color = ink_.name(QColor::HexArgb);
    text_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; background: transparent; color: %2;")
                             .arg(labelPixels)
                             .arg(color));
    cap_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; border: 1px solid %2; border-radius: 3px;"
                                       " padding: 0 3px; background: transparent; color: %2;")
                            .arg(capPixels)
                            .arg(color));
  }

  MaterialIcon* glyph_;
  QLabel* text_;
  QLabel* cap_;
  QColor ink_ = Qt::white;
  QColor shownInk_;
  int shownLabelPixels_ = 0;
};

QPushButton* payButton(const QString& icon, const QString& label, const QString& keyCap, const QString& tooltip,
                       bool primary, QWidget* parent) {
  return new PayButton(icon, label, keyCap, tooltip, primary, parent);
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
  methods_->setFixedHeight(kPayRowHeight);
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
    static_cast<PayButton*>(button)->setInk(ink);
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
