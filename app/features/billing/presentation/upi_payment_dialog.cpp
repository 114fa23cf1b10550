/*
 * Shows a payment request as a QR code and returns the cashier's yes or no. The shop profile and
 * amount become one link, which the dialog builds first, keeps and hands to the QR view; the view
 * encodes it once and afterwards only paints the stored modules. Every way out ends in accept or
 * reject, and the awaiting function turns that result into a bool. The buttons' default flags, the
 * starting focus and the key handler work together so that a typed Enter ends nothing.
 */
#include "features/billing/presentation/upi_payment_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/upi_payment_link.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/hardware/data/qr_symbol.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kUpiDialogWidth = 320;
constexpr int kQrSide = 220;
constexpr int kQrMargin = 10;

}  // namespace

// A blank id is refused before its shape is looked at, so callers can ask this for a shop that has
// never set one.
bool canShowUpiQr(const ShopProfile& profile) {
  return !profile.upiId.trimmed().isEmpty() && looksLikeUpiId(profile.upiId);
}

QString upiLinkForShop(const ShopProfile& profile, Money amount) {
  // The trimmed name decides whether there is a note and goes into it, while the link's payee name
  // is passed as the profile holds it. " Corner Shop " gives the note "Bill at Corner Shop"; a
  // name of blanks only gives no note, not a bare "Bill at ".
  const QString name = profile.shopName.trimmed();
  const std::optional<QString> note =
      name.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("Bill at ") + name);
  return buildUpiPaymentUri(profile.upiId, profile.shopName, amount, note);
}

UpiQrView::UpiQrView(const QString& text, int side, int margin, QWidget* parent) : QWidget(parent), margin_(margin) {
  setFixedSize(side, side);
  // Encoding happens here and not while painting, so a failure is met once. Both fields are
  // assigned after the call has returned, so a throw leaves the side at 0, which the painter reads
  // as "no code".
  try {
    const QrSymbol symbol = qrCodeSymbol(text);
    modules_ = symbol.modules;
    moduleSide_ = symbol.side;
  } catch (const std::exception&) {
    // A text too long for a code leaves the square white.
  }
}

void UpiQrView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (moduleSide_ == 0) return;
  // The margin is taken off on both sides: with a side of 220 and a margin of 10 the code fills a
  // 200 by 200 square starting at (10, 10). The white around it is what lets a scanner find the
  // code's edge.
  const QRectF box(margin_, margin_, width() - 2 * margin_, height() - 2 * margin_);
  drawQrSymbol(painter, box, QrSymbol{moduleSide_, modules_});
}

// Both providers are read once, at opening. The open dialog keeps the link and amount it was built
// with, even if the profile or currency changes meanwhile.
UpiPaymentDialog::UpiPaymentDialog(ProviderContainer& container, Money amount, QWidget* parent)
    : UpiPaymentDialog(container.read(shopProfileProvider), container.read(currencyFormatterProvider), amount, parent) {}

UpiPaymentDialog::UpiPaymentDialog(const ShopProfile& profile, const CurrencyFormatter& money, Money amount,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("upiPaymentDialog"));
  // This has to come before the QR view is created below, which encodes this very string; link()
  // therefore returns exactly what is on screen.
  link_ = upiLinkForShop(profile, amount);

  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(QStringLiteral("▦"), this);
  icon->setStyleSheet(registerTextColour(kUpiPurple) + QStringLiteral(" font-size: 20px;"));
  auto* title = new QLabel(QStringLiteral("UPI payment"), this);
  setTextStyle(title, TextStyle::titleLarge);
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setObjectName(QStringLiteral("close"));
  close->setFlat(true);
  // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
  // press this one and dismiss the dialog.
  close->setAutoDefault(false);
  header->addWidget(icon);
  header->addWidget(title, 1);
  header->addWidget(close);
  column->addLayout(header);

  auto* content = new QWidget(this);
  content->setFixedWidth(kUpiDialogWidth);
  auto* centred = new QVBoxLayout(content);
  centred->setAlignment(Qt::AlignHCenter);
  auto* amountLabel = new QLabel(money.format(amount.rupees(), true), content);
  amountLabel->setObjectName(QStringLiteral("amount"));
  amountLabel->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: bold;"));
  amountLabel->setAlignment(Qt::AlignCenter);
  auto* qr = new UpiQrView(link_, kQrSide, kQrMargin, content);
  qr->setObjectName(QStringLiteral("upiQr"));
  auto* hint = new QLabel(QStringLiteral("Scan with any UPI app"), content);
  hint->setStyleSheet(QStringLiteral("font-size: 12pt;"));
  hint->setAlignment(Qt::AlignCenter);
  auto* upiId = new QLabel(profile.upiId, content);
  upiId->setTextInteractionFlags(Qt::TextSelectableByMouse);
  upiId->setAlignment(Qt::AlignCenter);
  centred->addWidget(amountLabel);
  centred->addWidget(qr, 0, Qt::AlignHCenter);
  centred->addWidget(hint);
  centred->addWidget(upiId);
  column->addWidget(content, 0, Qt::AlignHCenter);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  cancel_->setFlat(true);
  cancel_->setStyleSheet(registerTextColour(kRegisterRed));
  received_ = new QPushButton(QStringLiteral("✓ Payment received"), this);
  received_->setObjectName(QStringLiteral("received"));
  received_->setStyleSheet(
      QStringLiteral("background: %1; color: white; padding: 8px 16px; border-radius: 6px;").arg(kRegisterGreen.name()));
  // The cashier must click: a barcode scanner types Enter after every code.
  for (QPushButton* button : {cancel_, received_}) {
    // Both flags matter: auto-default would let a focused button answer Enter, and default would
    // let the dialog press it from anywhere. A button added to this dialog later needs the same
    // treatment.
    button->setAutoDefault(false);
    button->setDefault(false);
    actions->addWidget(button);
  }
  column->addLayout(actions);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(received_, &QPushButton::clicked, this, &QDialog::accept);
  // Space still presses the focused button, so the starting focus sits on the one that confirms
  // nothing.
  cancel_->setFocus();
}

// A button that is neither default nor auto-default passes Enter on to its parent, so the key
// arrives here. Accepting it ends its journey; all other keys go to QDialog, which turns Escape
// into reject.
void UpiPaymentDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

Task<bool> showUpiPaymentDialog(QWidget* context, ProviderContainer& container, Money amount) {
  // The dialog deletes itself once closed, so only the integer result is used after the wait.
  // Reading anything from the dialog at that point would need a different lifetime, as in the void
  // reason dialog.
  QPointer<QDialog> dialog = new UpiPaymentDialog(container, amount, context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_return co_await awaitDialog(dialog) == QDialog::Accepted;
}

// Uses the constructor that takes a profile, so the picture does not depend on the stored shop;
// only the currency formatter comes from the container. 18040 paise is an amount of 180.40 rupees.
const ShotRegistration kUpiDialogShot{"upi-dialog", [](ProviderContainer& container) -> QWidget* {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Corner Shop");
  profile.upiId = QStringLiteral("cornershop@okbank");
  return new UpiPaymentDialog(profile, container.read(currencyFormatterProvider), Money::fromPaise(18040));
}};

}  // namespace morvado
