/*
 * Builds the row that takes payment: a list of methods, a button that pays and prints at once, and
 * one that opens the checkout page. Listeners on the cart, the configured methods, the shop
 * profile, the picked method and the theme all lead to refresh(), which redraws the row from the
 * providers. A pick in the list is written to its provider and comes back through the same
 * listener. A click asks the controller again whether changes are refused, then starts a coroutine
 * on the window. Each button fits its own label and key cap to its width whenever it is resized or
 * recoloured.
 */
#include "features/billing/presentation/pay_actions_row.h"

#include "core/onboarding/spotlight_tour.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/elided_label.h"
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
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace morvado {

namespace {

// Shared by the method list and both buttons, so that the three have the same height.
constexpr int kPayRowHeight = 38;

// A pay button whose label and key cap shrink together when its share of the row is narrower than they are,
// down to a readable size; narrower still, the key cap gives way and then the label ends in "…".
class PayButton : public QPushButton {
 public:
  // The button's own text stays empty: the icon, label and key cap are child widgets, which lets
  // the label and the cap have different sizes and weights. The key cap is only drawn; no shortcut
  // is bound here.
  PayButton(const QString& icon, const QString& label, const QString& shortLabel, const QString& keyCap,
            const QString& tooltip, bool primary, QWidget* parent)
      : QPushButton(parent), label_(label), shortLabel_(shortLabel) {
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
    text_ = new ElidedLabel(label, this);
    text_->setObjectName(QStringLiteral("payLabel"));
    cap_ = new QLabel(keyCap, this);
    cap_->setObjectName(QStringLiteral("keyCap"));
    cap_->setAlignment(Qt::AlignCenter);
    // This stretch and the one after the key cap keep the group centred, also when the cap is
    // hidden.
    row->addStretch();
    row->addWidget(glyph_);
    row->addWidget(text_);
    row->addWidget(cap_);
    row->addStretch();
    // Mouse events pass through the parts to the button, or a click on the label would not reach
    // it. The fixed policy leaves their widths to restyle() instead of the layout.
    for (QWidget* part : {static_cast<QWidget*>(glyph_), static_cast<QWidget*>(text_), static_cast<QWidget*>(cap_)}) {
      part->setAttribute(Qt::WA_TransparentForMouseEvents);
      part->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      row->setAlignment(part, Qt::AlignVCenter);
    }
    glyph_->setFixedSize(kIconSize, kIconSize);
  }

  // The icon takes the colour at once; the label and key cap get it through restyle(), which
  // compares it with the colour last drawn.
  void setInk(const QColor& ink) {
    ink_ = ink;
    glyph_->setColor(ink);
    restyle();
  }
  // The label and key cap are left out of this hint, since restyle() fits them to whatever width
  // the row gives.
  QSize minimumSizeHint() const override { return {0, kPayRowHeight}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    restyle();
  }
  void changeEvent(QEvent* event) override {
    // The cached widths belong to the old font. They go before the base class handles the change,
    // and the next restyle() measures again.
    if (event->type() == QEvent::FontChange) advances_.clear();
    QPushButton::changeEvent(event);
  }

 private:
  static constexpr int kInset = 8;
  static constexpr int kSpacing = 4;
  static constexpr int kIconSize = 16;
  static constexpr int kLabelPixels = 14;
  static constexpr int kSmallestLabelPixels = 12;
  static constexpr int kCapPixels = 10;
  static constexpr int kSmallestCapPixels = 9;
  static constexpr int kCapExtra = 8;  // its padding and border
  static constexpr int kSlack = 6;     // the button's own border

  static QFont sized(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
  }

  // The width of `text` at a size and weight of the button's font, measured once: every cart change restyles.
  int advance(const QString& text, int pixels, QFont::Weight weight) {
    // The separator character keeps text, size and weight apart in the key, so a label that ends
    // in digits cannot be mistaken for another label at another size.
    const QString key = text + QChar(u'\x1f') + QString::number(pixels) + QChar(u'\x1f') + QString::number(weight);
    if (const auto found = advances_.constFind(key); found != advances_.constEnd()) return *found;
    return *advances_.insert(key, QFontMetrics(sized(font(), pixels, weight)).horizontalAdvance(text));
  }

  void restyle() {
    // What is left for label and key cap: 16 of insets, 16 of icon, 4 of spacing and 6 of slack
    // make 42, so a button 160 wide has 118. A very narrow button gives a negative room, which the
    // lower bounds further down absorb.
    const int room = width() - 2 * kInset - kIconSize - kSpacing - kSlack;
    // The short label where the whole one would not fit even at the smallest size.
    const bool fullFits = advance(label_, kSmallestLabelPixels, QFont::DemiBold) + 2 <= room;
    // The text is settled before anything else is measured, because the sizes below depend on
    // which label is shown.
    if (text_->fullText() != (fullFits ? label_ : shortLabel_)) text_->setText(fullFits ? label_ : shortLabel_);
    const int labelNeeds = advance(text_->fullText(), kLabelPixels, QFont::DemiBold);
    const int capNeeds = advance(cap_->text(), kCapPixels, QFont::Bold) + kCapExtra;
    // One factor for both parts, never above 1. With 118 of room and needs of 100 and 20 it is 114
    // / 120 = 0.95, so the label goes from 14 to 13 pixels and the cap from 10 to 9. The divisor
    // cannot be zero, as the cap's extra 8 is always in it.
    const double scale = std::min(1.0, double(room - kSpacing) / (labelNeeds + capNeeds));
    const int labelPixels = std::max(kSmallestLabelPixels, static_cast<int>(kLabelPixels * scale));
    const int capPixels = std::max(kSmallestCapPixels, static_cast<int>(kCapPixels * scale));
    const int labelWidth = advance(text_->fullText(), labelPixels, QFont::DemiBold) + 2;
    const int capWidth = advance(cap_->text(), capPixels, QFont::Bold) + kCapExtra;
    // Measured again at the chosen sizes, since the lower bounds may have stopped the shrinking: a
    // label of 78, the gap of 4 and a cap of 20 need 102, so with 100 of room the cap is hidden.
    const bool capFits = labelWidth + kSpacing + capWidth <= room;
    // Anything that changes the drawing must be compared here and stored below, or the change
    // would be skipped. The early return spares setting style sheets again on cart changes that
    // leave the button as it was.
    if (labelPixels == shownLabelPixels_ && ink_ == shownInk_ && capFits == shownCap_ && room == shownRoom_ &&
        text_->fullText() == shownText_) {
      return;
    }
    shownText_ = text_->fullText();
    shownLabelPixels_ = labelPixels;
    shownInk_ = ink_;
    shownCap_ = capFits;
    shownRoom_ = room;
    // A hidden widget takes no place in the layout, so the label can then use the whole room.
    cap_->setVisible(capFits);
    text_->setFixedWidth(std::max(0, std::min(labelWidth, room)));
    cap_->setFixedWidth(capWidth);
    // The form with alpha is needed because a disabled checkout button passes a translucent ink.
    const QString color = ink_.name(QColor::HexArgb);
    text_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; background: transparent; color: %2;")
                             .arg(labelPixels)
                             .arg(color));
    cap_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; border: 1px solid %2; border-radius: 3px;"
                                       " padding: 0 3px; background: transparent; color: %2;")
                            .arg(capPixels)
                            .arg(color));
  }

  QString label_;
  QString shortLabel_;
  QString shownText_;
  MaterialIcon* glyph_;
  ElidedLabel* text_;
  QLabel* cap_;
  QColor ink_ = Qt::white;
  QColor shownInk_;
  // Zero is below the smallest label size, so the first restyle() always differs from it and
  // draws.
  int shownLabelPixels_ = 0;
  bool shownCap_ = true;
  int shownRoom_ = -1;
  QHash<QString, int> advances_;
};

QPushButton* payButton(const QString& icon, const QString& label, const QString& shortLabel, const QString& keyCap,
                       const QString& tooltip, bool primary, QWidget* parent) {
  return new PayButton(icon, label, shortLabel, keyCap, tooltip, primary, parent);
}

// The parameters are copies, so they live as long as the coroutine does. The host may be destroyed
// before the body runs, hence the QPointer and its check; the container is a bare pointer and must
// outlive the payment.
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
  // Only a missing value brings the defaults. A configured but empty list stays empty outside
  // India and becomes just "UPI" in India.
  QStringList offered =
      configured ? *configured : QStringList{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};
  // Case is ignored so that a shop's own "upi" counts and no second entry is added; its spelling
  // is kept.
  const bool hasUpi = std::any_of(offered.begin(), offered.end(),
                                  [](const QString& method) { return method.compare(QStringLiteral("upi"), Qt::CaseInsensitive) == 0; });
  if (isIndianRegion(country) && !hasUpi) offered.append(QStringLiteral("UPI"));
  return offered;
}

QString shownPayMethod(ProviderContainer& container) {
  const QStringList offered = offeredPaymentMethods(container.read(paymentMethodsProvider).optionalValue(),
                                                    container.read(shopProfileProvider).country);
  const QString chosen = container.read(billingQuickPayMethodProvider);
  // The match is case-sensitive: with "Cash" and "Card" offered, a stored "cash" gives "Cash" only
  // because that comes first. With nothing offered the stored method is returned as it is.
  return offered.contains(chosen) || offered.isEmpty() ? chosen : offered.first();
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
  // The width hint follows the minimum length of 4 characters instead of the longest entry, so a
  // long method name does not widen the row.
  methods_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  methods_->setMinimumContentsLength(4);
  quickPay_ = payButton(QStringLiteral("bolt"), QStringLiteral("Quick pay / print"), QStringLiteral("Quick pay"),
                        QStringLiteral("F9"),
                        QStringLiteral("Save & print with the selected payment method (F9)."), true, this);
  checkout_ = payButton(QStringLiteral("shopping_cart_checkout"), QStringLiteral("Checkout"), QStringLiteral("Checkout"),
                        QStringLiteral("F12"),
                        QStringLiteral("Open full checkout: tender, change, receipt (F12)."), false, this);
  SpotlightTargets::billingCheckoutButton().attach(checkout_);
  // Stretch of 4, 3 and 3: in a row 412 wide the two gaps take 12, and the other 400 are shared as
  // 160, 120 and 120 where the size hints allow it.
  row->addWidget(methods_, 4);
  row->addWidget(quickPay_, 3);
  row->addWidget(checkout_, 3);

  // QComboBox emits activated for the user's picks only, so setting the index from refresh() does
  // not write back to the provider.
  connect(methods_, &QComboBox::activated, this, [this](int index) {
    container_.notifier(billingQuickPayMethodProvider)->set(methods_->itemText(index));
  });
  connect(quickPay_, &QPushButton::clicked, this, &BillingPayActionsRow::quickPay);
  connect(checkout_, &QPushButton::clicked, this, &BillingPayActionsRow::checkout);

  // Each listener captures this row, so its subscription has to end when the row is destroyed.
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(paymentMethodsProvider, [this](const AsyncValue<QStringList>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(billingQuickPayMethodProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { refresh(); }));
  // The first drawing; until here the list is empty and the buttons have no ink or enabled state.
  refresh();
}

void BillingPayActionsRow::refresh() {
  const AsyncValue<QStringList>& configured = container_.read(paymentMethodsProvider);
  const QStringList offered =
      offeredPaymentMethods(configured.optionalValue(), container_.read(shopProfileProvider).country);
  const QString chosen = container_.read(billingQuickPayMethodProvider);
  {
    // Every cart change refreshes the row: the list is filled again only when the methods changed.
    const QSignalBlocker quiet(methods_);
    QStringList listed;
    for (int index = 0; index < methods_->count(); ++index) listed << methods_->itemText(index);
    if (listed != offered) {
      methods_->clear();
      methods_->addItems(offered);
    }
    // Looked up after the list is filled, so that the index fits the new entries. A method not
    // offered shows the first entry, the same one shownPayMethod() returns.
    const int shown = offered.indexOf(chosen);
    if (methods_->currentIndex() != (shown >= 0 ? shown : 0)) methods_->setCurrentIndex(shown >= 0 ? shown : 0);
  }
  // The provider still holds a method that is no longer offered, so it is replaced. The timer's
  // context is this row: if the row goes first, the call is dropped.
  if (!offered.contains(chosen) && !offered.isEmpty()) {
    // After this drawing, so the listeners are not changed under it.
    QTimer::singleShot(0, this, [this, offered] {
      container_.notifier(billingQuickPayMethodProvider)->set(matchPaymentMethodToList(offered, QStringLiteral("cash")));
    });
  }
  const BillingState& cart = container_.read(billingControllerProvider);
  // Both conditions are needed: an empty cart has nothing to pay, and a filled one must wait while
  // the controller refuses changes.
  const bool payable = !cart.items.empty() && !container_.notifier(billingControllerProvider)->changesRefused();
  quickPay_->setEnabled(payable);
  checkout_->setEnabled(payable);
  const QColor accent = AppTheme::primaryFor(container_.read(themeModeProvider));
  // An alpha of 89 out of 255 is about 35 percent opacity, used for the disabled look.
  const QColor faded = QColor(accent.red(), accent.green(), accent.blue(), 89);
  setStyleSheetIfChanged(quickPay_,
                         QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }"
                                        " QPushButton:disabled { background: %2; }")
                             .arg(accent.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
  setStyleSheetIfChanged(checkout_,
                         QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                        " border-radius: 8px; } QPushButton:disabled { color: %2; border-color: %2; }")
                             .arg(accent.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
  for (QPushButton* button : {quickPay_, checkout_}) {
    // Read after setEnabled() above, as the checkout ink depends on the enabled state. Quick pay
    // stays white and fades through its background alone.
    const QColor ink = button == quickPay_ ? QColor(Qt::white) : (button->isEnabled() ? accent : faded);
    // The header knows these only as QPushButton. The cast holds because both came from
    // payButton(), which makes nothing else.
    static_cast<PayButton*>(button)->setInk(ink);
  }
}

void BillingPayActionsRow::quickPay() {
  // The enabled state dates from the last refresh, so the controller is asked again at the click.
  if (container_.notifier(billingControllerProvider)->changesRefused()) return;
  // The method is read now and passed by value, so a later pick does not alter a payment already
  // started. The host is the window, which the dialogs can outlast this row on.
  spawn(payQuickly(window(), &container_, shownPayMethod(container_)));
}

void BillingPayActionsRow::checkout() {
  if (container_.notifier(billingControllerProvider)->changesRefused()) return;
  spawn(openCheckout(window(), &container_));
}

}  // namespace morvado
