// The UPI payment dialog of quick pay: the QR code of a UPI link with the
// amount filled in, and the cashier's word that the money has arrived. A
// scanner's Enter must never confirm an unverified payment, so "Payment
// received" is not the default button: only a click confirms.
//
//   if (canShowUpiQr(profile) && !co_await showUpiPaymentDialog(screen, container, cart.total())) co_return;
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"
#include "core/utils/currency.h"
#include "domain/money.h"
#include "features/settings/data/shop_profile.h"

#include <QDialog>
#include <QString>
#include <QWidget>

class QPushButton;

namespace morvado {

// The profile's UPI id is set and has the shape name@bank.
bool canShowUpiQr(const ShopProfile& profile);
// The link of the shop's QR code: "Bill at <shop>" as its note when the shop has a name.
QString upiLinkForShop(const ShopProfile& profile, Money amount);

// A QR code of a text, black on white inside a white margin.
class UpiQrView : public QWidget {
 public:
  UpiQrView(const QString& text, int side, int margin, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<bool> modules_;
  int moduleSide_ = 0;
  int margin_;
};

class UpiPaymentDialog : public QDialog {
  Q_OBJECT

 public:
  UpiPaymentDialog(ProviderContainer& container, Money amount, QWidget* parent = nullptr);
  UpiPaymentDialog(const ShopProfile& profile, const CurrencyFormatter& money, Money amount,
                   QWidget* parent = nullptr);

  const QString& link() const { return link_; }
  QPushButton* receivedButton() const { return received_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  // Escape cancels; Enter and Return do nothing here.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString link_;
  QPushButton* received_;
  QPushButton* cancel_;
};

// True only when the cashier clicks "Payment received".
Task<bool> showUpiPaymentDialog(QWidget* context, ProviderContainer& container, Money amount);

}  // namespace morvado
